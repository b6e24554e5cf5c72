/*
 * Builds a centred brand screen once, in the constructor, and afterwards only paints its
 * background. Equal stretches above and below hold one column of brand image, title, message and
 * moving dots in the middle, with sizes and gaps read from the shared loading style. Nothing here
 * changes the message later, so the label, the accessible name and the stored copy stay in step.
 */
#include "core/presentation/widgets/orsel_bim_loading_page.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/brand_artwork.h"
#include "core/presentation/widgets/loading_style.h"
#include "core/presentation/widgets/orsel_bim_loading_indicator.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orsel {

// The message is copied into the member rather than moved, because the body still reads the
// parameter for the accessible name and the label.
OrselBimLoadingPage::OrselBimLoadingPage(QString message, QWidget* parent) : QWidget(parent), m_message(message)
{
    const LoadingStyle& style = kLoadingStyle;
    setObjectName(QStringLiteral("orselBimLoadingPage"));

    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);

    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("orselBimLoadingColumn"));
    // One node for screen readers, announced as it appears.
    column->setAccessibleName(message);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* brand = new QLabel(column);
    brand->setObjectName(QStringLiteral("orselBimLoadingBrand"));
    const qreal ratio = devicePixelRatioF();
    // Asks for at least two pixels per logical one: a brand size of 100 at ratio 1 requests 200
    // pixels. The ratio set next comes from the width received, so the image still fills 100
    // logical pixels.
    QPixmap pixmap = QPixmap::fromImage(brandImage(qRound(style.brandSize * qMax<qreal>(ratio, 2))));
    pixmap.setDevicePixelRatio(pixmap.width() / static_cast<qreal>(style.brandSize));
    brand->setPixmap(pixmap);
    brand->setFixedSize(style.brandSize, style.brandSize);
    layout->addWidget(brand, 0, Qt::AlignHCenter);
    layout->addSpacing(style.brandGap);

    auto* title = new QLabel(QStringLiteral("오르셀빔"), column);
    QFont titleFont = appFont(style.titleSize, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, style.titleLetterSpacing);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addSpacing(style.titleGap);

    auto* text = new QLabel(column);
    text->setObjectName(QStringLiteral("orselBimLoadingMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setText(message);
    text->setFont(appFont(style.messageSize));
    setTextColor(text, style.messageColor);
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text);
    layout->addSpacing(style.messageGap);

    auto* indicator = new OrselBimLoadingIndicator(color(style.indicatorColor), style.indicatorSize, column);
    indicator->setObjectName(QStringLiteral("orselBimLoadingIndicator"));
    layout->addWidget(indicator, 0, Qt::AlignHCenter);

    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

void OrselBimLoadingPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), color(kLoadingStyle.pageBackground));
}

}  // namespace orsel
