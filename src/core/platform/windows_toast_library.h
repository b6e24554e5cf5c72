#pragma once

#include "core/platform/toast_library.h"
#include "core/platform/toast_library_entry_points.h"

#include <QObject>

namespace orsel {

// Toasts through the Windows toast library, over the functions the loader found in it. Clicks
// that the library reports on its own threads are handed to the UI thread.
class WindowsToastLibrary final : public QObject, public ToastLibrary {
    Q_OBJECT

public:
    explicit WindowsToastLibrary(ToastLibraryEntryPoints entryPoints, QObject* parent = nullptr);

    QCoro::Task<bool> initialize(ToastSettings settings, ClickHandler onClick) override;
    QCoro::Task<ToastLaunchDetails> launchDetails() override;
    QCoro::Task<> show(QString xml, int id) override;
    QCoro::Task<> cancelAll() override;

private:
    static void clicked(void* context, const char16_t* launchArgument);

    ToastLibraryEntryPoints m_entryPoints;
    void* m_library = nullptr;
    ClickHandler m_onClick;
};

}  // namespace orsel
