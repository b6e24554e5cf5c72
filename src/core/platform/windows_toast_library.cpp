/*
 * Drives the toast library through a table of C functions. initialize() has to come first, since
 * it creates the library object that the other calls pass along; without that object
 * launchDetails() answers an empty result, show() throws and cancelAll() does nothing. Clicks
 * arrive in a static callback and are posted to this object's thread, where the stored handler
 * runs.
 */
#include "core/platform/windows_toast_library.h"

#include "core/log/debug_log.h"
#include "core/util/app_failure.h"

#include <QPointer>

namespace orsel {

namespace {

// The pointer leads into the string's own buffer, so it is valid only while that string lives
// unchanged.
const char16_t* utf16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

}  // namespace

WindowsToastLibrary::WindowsToastLibrary(ToastLibraryEntryPoints entryPoints, QObject* parent)
    : QObject(parent), m_entryPoints(entryPoints)
{
}

QCoro::Task<bool> WindowsToastLibrary::initialize(ToastSettings settings, ClickHandler onClick)
{
    if (!m_entryPoints.complete()) {
        debugLine(QStringLiteral("Toasts are off: the toast library lacks a function"));
        co_return false;
    }
    // Stored before the library is set up, so a click reported right afterwards finds its handler.
    m_onClick = std::move(onClick);
    // A repeated call reuses the existing library object instead of creating a second one.
    if (!m_library)
        m_library = m_entryPoints.create();
    if (!m_library) {
        debugLine(QStringLiteral("Toasts are off: the toast library could not be created"));
        co_return false;
    }
    // `this` comes back as the context of clicked(). A missing icon is passed as null, and a
    // result of 0 means failure.
    const int ready = m_entryPoints.initialize(
        m_library, utf16(settings.appName), utf16(settings.appUserModelId), utf16(settings.activatorClassId),
        settings.iconPath ? utf16(*settings.iconPath) : nullptr, &WindowsToastLibrary::clicked, this);
    if (ready == 0)
        debugLine(QStringLiteral("Toasts are off: the toast library could not be set up"));
    co_return ready != 0;
}

QCoro::Task<ToastLaunchDetails> WindowsToastLibrary::launchDetails()
{
    ToastLaunchDetails details;
    if (!m_library)
        co_return details;
    // A null argument means that no toast started the program; launchedByToast then keeps its
    // default.
    if (const char16_t* argument = m_entryPoints.launchArgument(m_library)) {
        details.launchedByToast = true;
        details.response.payload = QString::fromUtf16(argument);
    }
    co_return details;
}

QCoro::Task<> WindowsToastLibrary::show(QString xml, int id)
{
    if (!m_library)
        throw AppFailure(QStringLiteral("the toast library is not set up"));
    if (m_entryPoints.showXml(m_library, utf16(xml), id) == 0)
        throw AppFailure(QStringLiteral("the toast library refused the toast"));
    co_return;
}

QCoro::Task<> WindowsToastLibrary::cancelAll()
{
    if (m_library && m_entryPoints.cancelAll(m_library) == 0)
        debugLine(QStringLiteral("The toasts could not be removed"));
    co_return;
}

void WindowsToastLibrary::clicked(void* context, const char16_t* launchArgument)
{
    // Copied here: the library's text lives only during this call, which may be on its thread.
    const std::optional<QString> payload =
        launchArgument ? std::optional<QString>(QString::fromUtf16(launchArgument)) : std::nullopt;
    auto* library = static_cast<WindowsToastLibrary*>(context);
    // Queued even when already on the right thread, so the handler never runs inside the library's
    // callback.
    QMetaObject::invokeMethod(
        library,
        [library, payload] {
            if (library->m_onClick)
                library->m_onClick(ToastResponse{payload});
        },
        Qt::QueuedConnection);
}

}  // namespace orsel
