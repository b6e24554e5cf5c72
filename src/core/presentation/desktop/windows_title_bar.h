#pragma once

#include <QPointer>
#include <QWidget>

namespace orsel {

class WindowControlButton;
class WindowsShell;

// The drawn title bar: brand and name in a drag area, then minimize, maximize and close.
class WindowsTitleBar final : public QWidget {
    Q_OBJECT

public:
    explicit WindowsTitleBar(WindowsShell* shell, QWidget* parent = nullptr);

    // Room left empty after the buttons, at the bar's end.
    void setEndInset(int inset);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<WindowsShell> m_shell;
    WindowControlButton* m_maximize = nullptr;
};

}  // namespace orsel
