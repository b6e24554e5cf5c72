#pragma once

#include <QPointer>
#include <QWidget>

namespace orsel {

class WindowsShell;
class WindowsTitleBar;
class WindowsWidgetControls;

// The drawn frame around the application's content: resize border, title bar (or, in compact
// mode, the small controls at the top right over the content) and the window ground.
class WindowsDesktopLayout final : public QWidget {
    Q_OBJECT

public:
    // child may be null and come later through setChild, so that it can be made in body() at once.
    WindowsDesktopLayout(WindowsShell* shell, QWidget* child, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* child() const { return m_child; }
    // The ground the content sits on: the parent the content ends up with.
    [[nodiscard]] QWidget* body() const { return m_body; }
    void setChild(QWidget* child);
    // Leaves the window's top end corner, room pixels along each edge, to a layer laid over the
    // window (the development ribbon): the title bar's buttons end that far from the edge. The
    // compact controls stand far enough from the corner already for a room of up to
    // maxCompactCornerRoom().
    void reserveTopEndCorner(int room);
    [[nodiscard]] static int maxCompactCornerRoom();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();

    QPointer<WindowsShell> m_shell;
    QWidget* m_body = nullptr;
    QWidget* m_child = nullptr;
    WindowsTitleBar* m_titleBar = nullptr;
    WindowsWidgetControls* m_controls = nullptr;
};

}  // namespace orsel
