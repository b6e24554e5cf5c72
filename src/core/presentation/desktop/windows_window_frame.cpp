/*
 * Lays eight transparent widgets over the outer pixels of the content, one for each side and
 * corner, and turns a left press on one into the shell's native resize for its edges. The zones
 * are made once in the constructor; later resizes and shell changes just place, show or hide them.
 * placeZones casts each entry of m_zones to ResizeZone, so nothing else may go into that list.
 * edgesAt does the same split by arithmetic, without any widget.
 */
#include "core/presentation/desktop/windows_window_frame.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/desktop/title_bar_style.h"
#include "core/platform/windows_shell.h"

#include <QMouseEvent>

namespace orsel {
namespace {

// Corners are compared as a whole before the sides are tested by mask; top and left together would
// otherwise pass the left-or-right test and get the horizontal cursor.
Qt::CursorShape cursorFor(Qt::Edges edges)
{
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

QString zoneName(Qt::Edges edges)
{
    QString name = QStringLiteral("windowsResizeZone");
    if (edges & Qt::TopEdge)
        name += QStringLiteral("-top");
    if (edges & Qt::BottomEdge)
        name += QStringLiteral("-bottom");
    if (edges & Qt::LeftEdge)
        name += QStringLiteral("-left");
    if (edges & Qt::RightEdge)
        name += QStringLiteral("-right");
    return name;
}

// One transparent zone of the border.
class ResizeZone final : public QWidget {
public:
    ResizeZone(WindowsShell* shell, Qt::Edges edges, QWidget* parent) : QWidget(parent), m_shell(shell), m_edges(edges)
    {
        setObjectName(zoneName(edges));
        setAttribute(Qt::WA_NoSystemBackground);
        setCursor(cursorFor(edges));
    }

    [[nodiscard]] Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_shell)
            startWithoutWaiting(m_shell->startResizing(m_edges), QStringLiteral("Window resize failed: "));
        // Accepted for other buttons too, so a press on the border does not travel up to the
        // parent.
        event->accept();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // Compared by equality and not by mask: a corner such as top-left also contains TopEdge,
        // but a double click there does not stretch the window.
        const bool vertical = m_edges == Qt::TopEdge || m_edges == Qt::BottomEdge;
        if (event->button() == Qt::LeftButton && vertical && m_shell)
            startWithoutWaiting(m_shell->stretchToScreenHeight(), QStringLiteral("Window stretch failed: "));
        event->accept();
    }

private:
    QPointer<WindowsShell> m_shell;
    Qt::Edges m_edges;
};

const Qt::Edges kZoneEdges[] = {
    Qt::TopEdge,
    Qt::BottomEdge,
    Qt::LeftEdge,
    Qt::RightEdge,
    Qt::TopEdge | Qt::LeftEdge,
    Qt::TopEdge | Qt::RightEdge,
    Qt::BottomEdge | Qt::LeftEdge,
    Qt::BottomEdge | Qt::RightEdge,
};

}  // namespace

WindowsWindowFrame::WindowsWindowFrame(WindowsShell* shell, QWidget* content, QWidget* parent)
    : QWidget(parent), m_shell(shell), m_content(content)
{
    setObjectName(QStringLiteral("windowsResizeArea"));
    // The content is used without a check and must not be null. It becomes a child before the
    // zones are made, which stacks them above it.
    content->setParent(this);
    for (Qt::Edges edges : kZoneEdges)
        m_zones.push_back(new ResizeZone(shell, edges, this));
    if (shell)
        connect(shell, &ChangeNotifier::changed, this, &WindowsWindowFrame::refresh);
    refresh();
}

// With a border of 6 and a size of 800 by 600, the point (3, 598) gives left and bottom, (794,
// 300) gives right and (6, 300) gives none. A point outside the frame gives none as well.
Qt::Edges WindowsWindowFrame::edgesAt(QSize size, QPoint point, bool maximized)
{
    Qt::Edges edges;
    if (maximized || !QRect(QPoint(0, 0), size).contains(point))
        return edges;
    const int border = kTitleBarStyle.resizeBorder;
    if (point.x() < border)
        edges |= Qt::LeftEdge;
    if (point.x() >= size.width() - border)
        edges |= Qt::RightEdge;
    if (point.y() < border)
        edges |= Qt::TopEdge;
    if (point.y() >= size.height() - border)
        edges |= Qt::BottomEdge;
    return edges;
}

void WindowsWindowFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_content->setGeometry(rect());
    placeZones();
}

void WindowsWindowFrame::refresh()
{
    // Hidden zones take no mouse input, so in a maximized window the outermost pixels belong to
    // the content.
    const bool inert = m_shell && m_shell->maximized();
    for (QWidget* zone : m_zones)
        zone->setVisible(!inert);
    placeZones();
}

// With a border of 6 in a frame of 800 by 600, the top zone starts at x 6 and is 788 by 6, and the
// top-right corner starts at x 794 and is 6 by 6, so sides and corners meet without overlapping.
void WindowsWindowFrame::placeZones()
{
    const int b = kTitleBarStyle.resizeBorder;
    const int w = width();
    const int h = height();
    for (QWidget* zone : m_zones) {
        const Qt::Edges edges = static_cast<ResizeZone*>(zone)->edges();
        const int x = (edges & Qt::LeftEdge) ? 0 : (edges & Qt::RightEdge) ? w - b : b;
        const int y = (edges & Qt::TopEdge) ? 0 : (edges & Qt::BottomEdge) ? h - b : b;
        const int zw = (edges & (Qt::LeftEdge | Qt::RightEdge)) ? b : w - 2 * b;
        const int zh = (edges & (Qt::TopEdge | Qt::BottomEdge)) ? b : h - 2 * b;
        // In a frame smaller than two borders the side length would be negative; it is held at
        // zero.
        zone->setGeometry(x, y, qMax(0, zw), qMax(0, zh));
        zone->raise();
    }
}

}  // namespace orsel
