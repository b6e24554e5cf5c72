#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace orsel {

class WindowsShell;

// The resize border of the frameless window: transparent zones over the outer pixels of the
// content along the sides and at the corners, each starting the native edge resize. Inert while
// the window is maximized.
class WindowsWindowFrame final : public QWidget {
    Q_OBJECT

public:
    WindowsWindowFrame(WindowsShell* shell, QWidget* content, QWidget* parent = nullptr);

    // The edges a press at point would resize in a frame of size; none in the middle or while
    // maximized.
    [[nodiscard]] static Qt::Edges edgesAt(QSize size, QPoint point, bool maximized);

    [[nodiscard]] QWidget* content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeZones();

    QPointer<WindowsShell> m_shell;
    QWidget* m_content = nullptr;
    std::vector<QWidget*> m_zones;
};

}  // namespace orsel
