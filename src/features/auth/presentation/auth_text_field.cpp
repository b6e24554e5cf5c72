/*
 * Draws a line edit that carries its own label. The style sheet set at construction gives the box
 * and its outline, and paintEvent puts the label on top of the finished base painting. The label's
 * position is not stored: it is worked out from focus and text at each painting, so changes to
 * either must trigger a repaint. The password toggle is optional, and its icon and tooltip follow
 * the echo mode and the enabled state.
 */
#include "features/auth/presentation/auth_text_field.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "features/auth/presentation/auth_style.h"

#include <QAction>
#include <QEvent>
#include <QPainter>

namespace orsel {
namespace {

// The first call fills %1 to %9 and leaves %10 for the second. The top margin holds the outline 8
// px down, which frees the strip where the floating label sits. The side padding is 14 - 2 = 12
// because QLineEdit adds 2 px of its own before the text.
QString fieldSheet(const AuthStyle& style)
{
    return QStringLiteral("QLineEdit { background: %1; color: %2; border: %3px solid %4; border-radius: %5px; "
                          "margin-top: %6px; padding: 0 %7px; }\n"
                          "QLineEdit:focus { border: %8px solid %9; }\n"
                          "QLineEdit:disabled { color: %10; }")
        .arg(cssColorWithAlpha(style.fieldFill), cssColorWithAlpha(style.fieldText),
             QString::number(style.fieldBorderWidth), cssColorWithAlpha(style.fieldBorder),
             QString::number(style.fieldRadius), QString::number(style.fieldLabelRoom),
             QString::number(style.fieldSidePadding - 2), QString::number(style.fieldFocusedBorderWidth),
             cssColorWithAlpha(style.fieldFocusedBorder))
        .arg(cssColorWithAlpha(colors::kButtonDisabledText));
}

// The painter resolves a font against the field's own, which the code fields space out: the label
// states every attribute it needs, so that it never inherits the spacing of the typed digits.
QFont labelFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font = appFont(pixelSize, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return font;
}

}  // namespace

AuthTextField::AuthTextField(const QString& label, const QString& key, QWidget* parent, Kind kind)
    : QLineEdit(parent), m_label(label)
{
    const AuthStyle& style = kAuthStyle;
    setObjectName(key);
    setAccessibleName(label);
    // The box's 54 plus 8 for the label makes 62; the sheet's top margin takes up the same 8, so
    // the visible box stays 54 high.
    setFixedHeight(style.fieldBoxHeight + style.fieldLabelRoom);
    setStyleSheet(fieldSheet(style));
    if (kind == Kind::code) {
        QFont font = appFont(style.codeTextSize, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.codeLetterSpacing);
        setFont(font);
    } else {
        setFont(appFont(style.fieldTextSize));
    }
    // Room at the top of the box for the floating label, so typed text sits below it.
    setTextMargins(0, qRound(style.fieldFloatingLabelSize / 2), 0, 0);
    // Text set or cleared by code arrives here as well as typed text, so the label moves in both
    // cases.
    connect(this, &QLineEdit::textChanged, this, qOverload<>(&QWidget::update));
}

bool AuthTextField::isLabelFloating() const
{
    return hasFocus() || !text().isEmpty();
}

void AuthTextField::addPasswordToggle(const QString& key)
{
    m_toggle = addAction(QIcon(), QLineEdit::TrailingPosition);
    m_toggle->setObjectName(key);
    connect(m_toggle, &QAction::triggered, this, [this] {
        setEchoMode(echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
        updateToggle();
    });
    // The echo mode has to be set before updateToggle, which reads it to fill in the icon the
    // action was created without.
    setEchoMode(QLineEdit::Password);
    updateToggle();
}

void AuthTextField::updateToggle()
{
    // changeEvent calls this for fields that have no toggle too.
    if (!m_toggle)
        return;
    // Icon and tooltip stand for what a click will do: hidden characters get the tooltip for
    // showing them.
    const bool hidden = echoMode() == QLineEdit::Password;
    m_toggle->setToolTip(hidden ? QStringLiteral("비밀번호 보기") : QStringLiteral("비밀번호 숨기기"));
    m_toggle->setIcon(materialIcon(hidden ? icons::kVisibility : icons::kVisibilityOff,
                                   color(isEnabled() ? kAuthStyle.fieldLabel : colors::kButtonDisabledText), 20));
}

void AuthTextField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    const AuthStyle& style = kAuthStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor tone = color(!isEnabled() ? colors::kButtonDisabledText
                                           : (isLabelFloating() ? style.fieldFloatingLabel : style.fieldLabel));
    if (isLabelFloating()) {
        const QFont font = labelFont(style.fieldFloatingLabelSize, QFont::DemiBold);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const int textWidth = metrics.horizontalAdvance(m_label);
        // The gap starts at 14 - 4 = 10 and is 8 px wider than the text, so the centred label
        // begins at 14, where the resting label also begins, with 4 px of fill on either side. Its
        // centre is y = 8, the top edge of the outline.
        const int left = style.fieldSidePadding - 4;
        const int centerY = style.fieldLabelRoom;
        const QRect gap(left, centerY - metrics.height() / 2, textWidth + 8, metrics.height());
        // The label interrupts the outline the way a notched border does.
        painter.fillRect(gap, color(style.fieldFill));
        painter.setPen(tone);
        painter.drawText(gap, Qt::AlignCenter, m_label);
        return;
    }
    painter.setFont(labelFont(style.fieldLabelSize, QFont::Normal));
    painter.setPen(tone);
    const QRect box(style.fieldSidePadding, style.fieldLabelRoom, width() - 2 * style.fieldSidePadding,
                    height() - style.fieldLabelRoom);
    painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

void AuthTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    update();
}

void AuthTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
}

void AuthTextField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // The icon is made in one colour that depends on isEnabled(), so it must be built again when
    // that changes.
    if (event->type() == QEvent::EnabledChange)
        updateToggle();
}

}  // namespace orsel
