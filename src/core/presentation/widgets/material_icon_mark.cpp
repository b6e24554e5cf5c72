/*
 * Paints one icon over the widget's whole square, whose side is fixed at construction, so
 * setIcon() needs a repaint but no new layout.
 */
#include "core/presentation/widgets/material_icon_mark.h"

#include "core/presentation/material_icons.h"

#include <QPainter>

namespace orsel {

MaterialIconMark::MaterialIconMark(char32_t icon, QRgb color, int size, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(color), m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void MaterialIconMark::setIcon(char32_t icon, QRgb color)
{
    m_icon = icon;
    m_color = color;
    update();
}

void MaterialIconMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // fromRgba() keeps the alpha of m_color, which the QColor constructor taking a QRgb would
    // drop.
    paintMaterialIcon(painter, rect(), m_icon, QColor::fromRgba(m_color), m_size);
}

}  // namespace orsel
