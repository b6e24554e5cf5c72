/*
 * Stacks a small painted grip over the content of a sheet and paints the shared ground behind
 * both. The layout keeps the grip at its fixed size and gives the remaining height to the content,
 * while sizes and colours come from kOverlayStyle. The surface becomes the parent of the content
 * and so deletes it with itself.
 */
#include "core/presentation/bottom_sheet_surface.h"

#include "core/presentation/overlay_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orsel {

namespace {

class SheetGrip final : public QWidget {
public:
    explicit SheetGrip(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("bottomSheetGrip"));
        setFixedSize(kOverlayStyle.sheetGripWidth, kOverlayStyle.sheetGripHeight);
        // Presses fall through to the surface, which drags the sheet.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(kOverlayStyle.sheetGrip));
        // Half the height as radius makes both ends of the grip full half circles.
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(rect(), radius, radius);
    }
};

}  // namespace

BottomSheetSurface::BottomSheetSurface(QWidget* content, QWidget* parent) : QWidget(parent), m_content(content)
{
    const OverlayStyle& style = kOverlayStyle;
    setObjectName(QStringLiteral("bottomSheetSurface"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, style.sheetGripTop, 0, 0);
    layout->setSpacing(style.sheetGripGap);
    m_grip = new SheetGrip(this);
    layout->addWidget(m_grip, 0, Qt::AlignHCenter);
    content->setParent(this);
    layout->addWidget(content, 1);
}

void BottomSheetSurface::paintEvent(QPaintEvent*)
{
    // Only the top corners are round: the sheet stands on the bottom edge of the window.
    const qreal radius = kOverlayStyle.sheetRadius;
    const QRectF area = rect();
    QPainterPath path;
    path.moveTo(area.left(), area.bottom() + 1);
    path.lineTo(area.left(), area.top() + radius);
    // Angles count anticlockwise from three o'clock, so this arc starts at nine o'clock (180),
    // where the line before it ended, and sweeps back 90 degrees to twelve. The second corner goes
    // on from twelve to three in the same way.
    path.arcTo(QRectF(area.left(), area.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(area.right() + 1 - radius, area.top());
    path.arcTo(QRectF(area.right() + 1 - 2 * radius, area.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(area.right() + 1, area.bottom() + 1);
    path.closeSubpath();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, color(kOverlayStyle.sheetBackground));
}

}  // namespace orsel
