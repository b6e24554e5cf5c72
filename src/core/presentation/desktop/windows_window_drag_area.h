#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace orsel {

class WindowsShell;

// A header region that moves the window when dragged and toggles maximize on a double click.
// Presses that its children leave unhandled (labels, empty space) reach it; buttons inside it
// keep working.
class WindowsWindowDragArea final : public QWidget {
    Q_OBJECT

public:
    WindowsWindowDragArea(WindowsShell* shell, QWidget* child, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* child() const { return m_child; }
    // child is made with this area as its parent (so it is never moved into it later).
    void setChild(QWidget* child);
    // An inactive area lets every press through, as if it were not there; a region that moves the
    // window only at times (the compact window's header) keeps its content in place that way.
    void setActive(bool active);
    [[nodiscard]] bool isActive() const { return m_active; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPointer<WindowsShell> m_shell;
    QWidget* m_child = nullptr;
    bool m_active = true;
    std::optional<QPoint> m_pressPosition;
};

}  // namespace orsel
