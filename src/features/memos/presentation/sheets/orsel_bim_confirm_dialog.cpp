#include "features/memos/presentation/sheets/orsel_bim_confirm_dialog.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/overlay_host.h"
#include "features/memos/presentation/sheets/confirm_dialog_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orsel {
namespace {

class IconBox final : public QWidget {
public:
    IconBox(bool destructive, QWidget* parent) : QWidget(parent), m_destructive(destructive)
    {
        setObjectName(QStringLiteral("orselBimConfirmIcon"));
        setFixedSize(kConfirmDialogStyle.iconBox, kConfirmDialogStyle.iconBox);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ConfirmDialogStyle& style = kConfirmDialogStyle;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(m_destructive ? style.destructivePale : style.accentPale));
        painter.drawRoundedRect(rect(), style.iconBoxRadius, style.iconBoxRadius);
        paintMaterialIcon(painter, rect(), m_destructive ? icons::kDelete : icons::kInfo,
                          color(m_destructive ? style.destructive : style.accent), style.iconSize);
    }

private:
    bool m_destructive;
};

QString cancelButtonSheet(const ConfirmDialogStyle& style)
{
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 10px; "
               "font-weight: 600; }")
        .arg(cssColor(style.cancelText), cssColor(style.cancelBorder));
}

QString confirmButtonSheet(const ConfirmDialogStyle& style, bool destructive)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px; "
                          "font-weight: 700; }")
        .arg(cssColor(destructive ? style.destructive : style.accent), cssColor(colors::kWhite));
}

}  // namespace

OrselBimConfirmDialog::OrselBimConfirmDialog(const ConfirmDialogOptions& options, QWidget* parent) : QWidget(parent)
{
    const ConfirmDialogStyle& style = kConfirmDialogStyle;
    setObjectName(QStringLiteral("orselBimConfirmDialog"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(style.paddingSide, style.paddingTop, style.paddingSide, style.paddingBottom);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(style.iconGap);
    header->addWidget(new IconBox(options.destructive, this), 0, Qt::AlignTop);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("orselBimConfirmTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setText(options.title);
    title->setWordWrap(true);
    title->setFont(appFont(style.titleSize, QFont::Bold));
    setTextColor(title, style.title);
    header->addWidget(title, 1);
    layout->addLayout(header);

    layout->addSpacing(style.messageGap);
    auto* message = new QLabel(this);
    message->setObjectName(QStringLiteral("orselBimConfirmMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setText(options.message);
    message->setWordWrap(true);
    message->setFont(appFont(style.messageSize));
    setTextColor(message, style.message);
    layout->addWidget(message);

    layout->addSpacing(style.buttonGap);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(style.buttonSpacing);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("orselBimConfirmCancel"));
    cancel->setFixedHeight(style.buttonHeight);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setStyleSheet(cancelButtonSheet(style));
    connect(cancel, &QPushButton::clicked, this, [this] { OverlayHost::finish(this, false); });
    buttons->addWidget(cancel, 1);

    auto* confirm = new QPushButton(options.confirmLabel, this);
    confirm->setObjectName(options.confirmKey.isEmpty() ? QStringLiteral("orselBimConfirmButton") : options.confirmKey);
    confirm->setFixedHeight(style.buttonHeight);
    confirm->setCursor(Qt::PointingHandCursor);
    confirm->setStyleSheet(confirmButtonSheet(style, options.destructive));
    connect(confirm, &QPushButton::clicked, this, [this] { OverlayHost::finish(this, true); });
    buttons->addWidget(confirm, 1);
    layout->addLayout(buttons);
}

QSize OrselBimConfirmDialog::sizeHint() const
{
    const ConfirmDialogStyle& style = kConfirmDialogStyle;
    const QWidget* host = parentWidget();
    int width = style.maxWidth;
    if (host)
        width = qMin(style.maxWidth, host->width() - 2 * style.windowMargin);
    width = qMax(width, 0);
    return QSize(width,
                 layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : layout()->sizeHint().height());
}

void OrselBimConfirmDialog::paintEvent(QPaintEvent*)
{
    const ConfirmDialogStyle& style = kConfirmDialogStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(style.border), 1));
    painter.setBrush(color(style.background));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), style.radius, style.radius);
}

QCoro::Task<bool> showOrselBimConfirmDialog(QWidget* context, ConfirmDialogOptions options)
{
    OverlayHost* host = OverlayHost::of(context);
    if (!host)
        co_return false;
    const std::optional<QVariant> result = co_await host->showDialog(new OrselBimConfirmDialog(options));
    co_return result && result->toBool();
}

}  // namespace orsel
