#pragma once

#include <QPointer>
#include <QWidget>

namespace orsel {

class WindowControlButton;
class WindowsShell;

// The compact window's controls at the top right: always on top, expand, close.
class WindowsWidgetControls final : public QWidget {
    Q_OBJECT

public:
    explicit WindowsWidgetControls(WindowsShell* shell, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<WindowsShell> m_shell;
    WindowControlButton* m_pin = nullptr;
};

}  // namespace orsel
