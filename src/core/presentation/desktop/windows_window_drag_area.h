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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPointer<WindowsShell> m_shell;
    QWidget* m_child = nullptr;
    std::optional<QPoint> m_pressPosition;
};

}  // namespace orsel
