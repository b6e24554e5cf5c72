/*
 * Builds the small widgets and the dialog options that the parts of the detail page share, styled
 * from kMemoDetailStyle. Each widget is created under the parent it is given, so Qt deletes it
 * together with that parent.
 */
#include "features/memos/presentation/detail/memo_detail_widgets.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/detail/detail_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace orsel {

// An iconColor of 0 selects the style's normal icon colour, so a QRgb of 0 cannot be requested as
// a colour of its own.
QToolButton* detailIconButton(char32_t icon, const QString& toolTip, int side, int iconSide, QWidget* parent,
                              QRgb iconColor)
{
    const MemoDetailStyle& style = kMemoDetailStyle;
    auto* button = new QToolButton(parent);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setIcon(materialIcon(icon, color(iconColor ? iconColor : style.icon), iconSide));
    button->setIconSize(QSize(iconSide, iconSide));
    button->setFixedSize(side, side);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // Half the side as radius turns the square button into a circle: a side of 40 gives a radius
    // of 20.
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: %1px; background: transparent; }"
                                         "QToolButton:hover { background: %2; }")
                              .arg(side / 2)
                              .arg(cssColorWithAlpha(style.hover)));
    return button;
}

// The label and the destructive flag are fixed here, so delete questions differ only in title,
// message and key.
ConfirmDialogOptions detailDeleteQuestion(QString title, QString message, QString confirmKey)
{
    ConfirmDialogOptions options;
    options.title = std::move(title);
    options.message = std::move(message);
    options.confirmLabel = QStringLiteral("삭제");
    options.confirmKey = std::move(confirmKey);
    options.destructive = true;
    return options;
}

QWidget* detailDivider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    // Lets the style sheet paint the widget's background, which is all there is to see of the
    // line.
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(kMemoDetailStyle.divider)));
    return line;
}

QWidget* detailMetaLine(char32_t icon, const QString& text, QWidget* parent)
{
    const MemoDetailStyle& style = kMemoDetailStyle;
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(style.metaIconGap);
    auto* mark = new QLabel(line);
    mark->setPixmap(materialIcon(icon, color(style.accent), style.metaIcon).pixmap(style.metaIcon, style.metaIcon));
    row->addWidget(mark);
    auto* label = new QLabel(line);
    // Set explicitly, because a QLabel otherwise detects markup in its text by itself.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(appFont(style.metaSize, QFont::Bold));
    setTextColor(label, style.accent);
    row->addWidget(label);
    return line;
}

}  // namespace orsel
