#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace orsel {

// What the toast library is set up with, once per process.
struct ToastSettings {
    QString appName;
    QString appUserModelId;
    QString activatorClassId;
    std::optional<QString> iconPath;
};

// A click on a shown toast: the launch argument it was shown with.
struct ToastResponse {
    std::optional<QString> payload;
};

struct ToastLaunchDetails {
    bool launchedByToast = false;
    ToastResponse response;
};

// The desktop's toast notifications. Toasts are written as toast content XML (see toast_content.h)
// and named by an integer id; a toast shown again under the same id replaces the earlier one.
class ToastLibrary {
public:
    using ClickHandler = std::function<void(const ToastResponse& response)>;

    virtual ~ToastLibrary() = default;

    // Answers whether the desktop's notifications can be used; onClick is called on the UI thread
    // for every click from then on.
    virtual QCoro::Task<bool> initialize(ToastSettings settings, ClickHandler onClick) = 0;
    // Whether this process was started by a click on one of its toasts, and that toast's response.
    virtual QCoro::Task<ToastLaunchDetails> launchDetails() = 0;
    // Throws AppFailure when the toast could not be shown.
    virtual QCoro::Task<> show(QString xml, int id) = 0;
    // Removes every toast this process has shown; failures are only written as a debug line.
    virtual QCoro::Task<> cancelAll() = 0;
};

}  // namespace orsel
