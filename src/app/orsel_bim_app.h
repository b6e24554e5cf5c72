#pragma once

#include "core/platform/service_page_opener.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

namespace orsel {

class BackendClient;
class FileDialog;
class MemoAttachmentPicker;
class MemoNotificationService;
class PreferenceStore;
struct PlatformPorts;
class RootStack;
class WindowsShell;

// What the root builds the gate chain with when a backend is configured. Everything is owned by
// the entry and lives for the whole process.
struct OrselBimAppBackend {
    BackendClient* client = nullptr;
    // The memo toasts, or null; the app gate releases it.
    MemoNotificationService* notificationService = nullptr;
    std::shared_ptr<PreferenceStore> preferences;
    // The photo picker's open-file dialog of each user.
    FileDialog* fileDialog = nullptr;
};

// The root of the application: chooses the home screen and wraps every screen in the desktop
// frame and, in development, the corner banner. It holds what the entry hands in and keeps no
// other state; each build makes its home anew, with new repositories and preference stores.
class OrselBimApp final {
public:
    // attachmentPicker (may be null) serves the demonstration inbox and must outlive the root.
    // Without a backend the home is the demonstration inbox; with one it is the gate chain.
    OrselBimApp(WindowsShell* shell, const PlatformPorts& ports, MemoAttachmentPicker* attachmentPicker,
                bool isDevelopment, std::optional<OrselBimAppBackend> backend = std::nullopt,
                QUrl serviceWebUrl = QUrl());

    [[nodiscard]] QString title() const;
    [[nodiscard]] bool isDevelopment() const { return m_isDevelopment; }

    // Builds the whole content of the window into window (its layout is replaced) and answers the
    // root stack of the screens.
    RootStack* build(QWidget* window) const;

private:
    [[nodiscard]] QWidget* buildHome(QWidget* parent) const;
    [[nodiscard]] QWidget* buildDemonstrationHome(QWidget* parent) const;
    [[nodiscard]] QWidget* buildGateChain(QWidget* parent) const;

    QPointer<WindowsShell> m_shell;
    const PlatformPorts* m_ports;
    MemoAttachmentPicker* m_attachmentPicker;
    bool m_isDevelopment;
    std::optional<OrselBimAppBackend> m_backend;
    // The service's web pages under the configured address, opened through the ports' launcher.
    ServicePageOpener m_servicePages;
};

}  // namespace orsel
