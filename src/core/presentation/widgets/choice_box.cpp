#include "core/presentation/widgets/choice_box.h"

#include "core/presentation/material_icons.h"
#include "core/presentation/widgets/choice_box_style.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace orsel {

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Honoured because the theme asks for a list popup: the platform's menu popup shows every
    // entry at once, 60 minutes as high as the screen.
    setMaxVisibleItems(kChoiceBoxStyle.visibleRows);
}

void ChoiceBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        // Under a style sheet the label is drawn in the text colour, which would make the prompt
        // read like a choice.
        const QBrush hint = option.palette.placeholderText();
        option.palette.setBrush(QPalette::Text, hint);
        option.palette.setBrush(QPalette::ButtonText, hint);
        option.currentText = placeholderText();
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    paintMark(painter);
}

void ChoiceBox::paintMark(QPainter& painter) const
{
    const ChoiceBoxStyle& style = kChoiceBoxStyle;
    const QRectF room(width() - style.markRoom, 0, style.markRoom, height());
    paintMaterialIcon(painter, room, icons::kArrowDropDown, color(isEnabled() ? style.mark : style.disabledMark),
                      style.markSize);
}

}  // namespace orsel
