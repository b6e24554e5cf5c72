/*
 * Builds the visual pieces that the sign-in screens share, taking sizes and colours mainly from
 * kAuthStyle so that the screens match. buildAuthPageFrame() prepares a screen's ground and
 * scrolling column, puts the brand and the intro at the top and hands back page and intro, so the
 * caller can append its form below and set the intro texts later. The widgets are created under
 * the parent passed in, which deletes them with itself. The brand image and the mode tabs are
 * painted by hand, while links and outlined buttons rely on style sheets.
 */
#include "features/auth/presentation/auth_page_parts.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/brand_artwork.h"
#include "core/presentation/widgets/centered_scroll_column.h"
#include "core/presentation/widgets/plain_text_label.h"
#include "features/auth/presentation/auth_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orsel {

CenteredScrollColumn* authPageColumn(QWidget* parent)
{
    const AuthStyle& style = kAuthStyle;
    return new CenteredScrollColumn(
        style.columnMaxWidth,
        QMargins(style.columnSidePadding, style.columnTopPadding, style.columnSidePadding, style.columnBottomPadding),
        parent);
}

// Call this once per screen, on a widget without a layout: Qt does not install a second layout on
// a widget that already has one.
AuthPageFrame buildAuthPageFrame(QWidget* screen, const QString& key)
{
    const AuthStyle& style = kAuthStyle;
    screen->setObjectName(key);
    setGroundColor(screen, style.pageBackground);
    applyThemeStyleSheet(screen);
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    // The frame only points at the widgets; they are owned by the screen's object tree, so the
    // pointers are valid no longer than the screen.
    AuthPageFrame frame;
    frame.page = authPageColumn(screen);
    layout->addWidget(frame.page);
    QVBoxLayout* column = frame.page->column();
    QWidget* host = frame.page->columnWidget();
    column->addWidget(new AuthBrand(host));
    column->addSpacing(style.brandToIntro);
    frame.intro = new AuthIntro(host);
    column->addWidget(frame.intro);
    // The gap is already in the column, so the first widget the caller appends lands at the form's
    // position.
    column->addSpacing(style.introToForm);
    return frame;
}

AuthBrand::AuthBrand(QWidget* parent) : QWidget(parent)
{
    const AuthStyle& style = kAuthStyle;
    setObjectName(QStringLiteral("authBrand"));
    setFixedHeight(style.brandImage);
    auto* row = new QHBoxLayout(this);
    // The left margin reserves the square that paintEvent() fills with the image, so the name
    // starts after the image and its gap.
    row->setContentsMargins(style.brandImage + style.brandGap, 0, 0, 0);
    m_name = new QLabel(QStringLiteral("오르셀빔"), this);
    m_name->setFont(appFont(style.brandNameSize, QFont::Bold));
    setTextColor(m_name, style.title);
    row->addWidget(m_name);
    row->addStretch(1);
}

void AuthBrand::paintEvent(QPaintEvent*)
{
    const int side = kAuthStyle.brandImage;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal ratio = devicePixelRatioF();
    // Asks for at least twice the logical size and lets the painter scale it down smoothly. With a
    // side of 40, ratios 1 and 1.5 both ask for 80, and ratio 3 asks for 120.
    QPixmap pixmap = QPixmap::fromImage(brandImage(qRound(side * qMax<qreal>(ratio, 2))));
    painter.drawPixmap(QRect(0, 0, side, side), pixmap);
}

// Both labels start empty and get their content from setTexts(); word wrap lets longer texts grow
// downwards.
AuthIntro::AuthIntro(QWidget* parent) : QWidget(parent)
{
    const AuthStyle& style = kAuthStyle;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(style.titleToSubtitle);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("authIntroTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(appFont(style.titleSize, QFont::Bold));
    setTextColor(m_title, style.title);
    layout->addWidget(m_title);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("authIntroSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    m_subtitle->setFont(appFont(style.subtitleSize));
    setTextColor(m_subtitle, style.subtitle);
    layout->addWidget(m_subtitle);
}

void AuthIntro::setTexts(const QString& title, const QString& subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
}

QString AuthIntro::title() const
{
    return m_title->text();
}

QString AuthIntro::subtitle() const
{
    return m_subtitle->text();
}

AuthModeButton::AuthModeButton(const QString& label, const QString& key, QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(key);
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kAuthStyle.tabHeight);
    // Tabs placed in one row stretch to share its width, while the height stays fixed.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AuthModeButton::setSelected(bool selected)
{
    // Setting the same state again causes neither a repaint nor an accessibility update.
    if (m_selected == selected)
        return;
    m_selected = selected;
    // The selection is otherwise expressed only by painting, so it is also given as text to
    // accessibility tools; an empty string clears it.
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

QSize AuthModeButton::sizeHint() const
{
    // Centring the text splits the extra 24 pixels into 12 on each side.
    return QSize(fontMetrics().horizontalAdvance(text()) + 24, kAuthStyle.tabHeight);
}

// QAbstractButton paints nothing itself, so both the label and the underline are drawn here.
void AuthModeButton::paintEvent(QPaintEvent*)
{
    const AuthStyle& style = kAuthStyle;
    QPainter painter(this);
    const QColor tone = color(m_selected ? style.tabSelected : style.tabUnselected);
    painter.setFont(appFont(style.tabTextSize, m_selected ? QFont::Bold : QFont::Medium));
    // Disabling greys the text only; the underline keeps the colour of its selection state.
    painter.setPen(isEnabled() ? tone : color(colors::kButtonDisabledText));
    painter.drawText(rect(), Qt::AlignCenter, text());
    const qreal line = m_selected ? style.tabSelectedLine : style.tabUnselectedLineWidth;
    // The line is anchored to the bottom edge: at height 48, a line of 2 starts at y 46.
    painter.fillRect(QRectF(0, height() - line, width(), line), m_selected ? tone : color(style.tabUnselectedLine));
}

AuthTextLink::AuthTextLink(const QString& label, const QString& key, QWidget* parent, Tone tone)
    : QPushButton(label, parent)
{
    const AuthStyle& style = kAuthStyle;
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setFont(appFont(style.linkSize, tone == Tone::accent ? QFont::DemiBold : QFont::Normal));
    // The two-argument arg() fills both markers in one pass. The disabled selector is more
    // specific than the base rule, so its colour wins while the link is disabled.
    setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; padding: 6px 8px; }"
                                 "QPushButton:hover { text-decoration: underline; }"
                                 "QPushButton:disabled { color: %2; }")
                      .arg(cssColor(tone == Tone::accent ? style.accentLink : style.link),
                           cssColor(colors::kButtonDisabledText)));
}

QPushButton* authOutlinedButton(const QString& label, const QString& key, int height, QWidget* parent)
{
    const AuthStyle& style = kAuthStyle;
    auto* button = new QPushButton(label, parent);
    button->setObjectName(key);
    button->setFixedHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(appFont(16, QFont::Bold));
    // Each marker occurs twice and gets the same colour both times, so the text and the border
    // always match.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; border-radius: 12px; }"
                       "QPushButton:disabled { color: %2; border-color: %2; }")
            .arg(cssColor(style.outlinedBorder), cssColor(style.outlinedDisabled)));
    return button;
}

QWidget* authLinkDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedSize(1, 12);
    // The background colour forms the visible line; without a border, the frame adds nothing to
    // its single pixel of width.
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColor(kAuthStyle.linkDivider)));
    return line;
}

QLabel* authSectionTitle(const QString& text, QWidget* parent)
{
    return plainTextLabel(text, kAuthStyle.sectionTitleSize, QFont::Bold, kAuthStyle.title, parent);
}

// Shares size and colour with the intro subtitle, so a change to that style affects both.
QLabel* authSectionText(const QString& text, QWidget* parent)
{
    return plainTextLabel(text, kAuthStyle.subtitleSize, QFont::Normal, kAuthStyle.subtitle, parent);
}

}  // namespace orsel
