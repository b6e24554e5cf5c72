#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace orsel {

class MemoAttachmentPicker;
struct PlatformPorts;
class RootStack;
class WindowsShell;

// The root of the application: chooses the home screen and wraps every screen in the desktop
// frame and, in development, the corner banner. It holds what the entry hands in and keeps no
// other state; each build makes its home anew.
class OrselBimApp final {
public:
    // attachmentPicker (may be null) serves the demonstration inbox and must outlive the root.
    OrselBimApp(WindowsShell* shell, const PlatformPorts& ports, MemoAttachmentPicker* attachmentPicker,
                bool isDevelopment);

    [[nodiscard]] QString title() const;
    [[nodiscard]] bool isDevelopment() const { return m_isDevelopment; }

    // Builds the whole content of the window into window (its layout is replaced) and answers the
    // root stack of the screens.
    RootStack* build(QWidget* window) const;

private:
    [[nodiscard]] QWidget* buildHome(QWidget* parent) const;

    QPointer<WindowsShell> m_shell;
    const PlatformPorts* m_ports;
    MemoAttachmentPicker* m_attachmentPicker;
    bool m_isDevelopment;
};

}  // namespace orsel
