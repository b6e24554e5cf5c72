#pragma once

#include <QObject>

#include <optional>

namespace orsel {

// resumed: shown and in the foreground; inactive: shown without the focus; hidden: minimized or
// hidden to the tray.
enum class AppLifecycleState { resumed, inactive, hidden };

// The application's lifecycle as screens observe it. Tests drive a fake.
class AppLifecycle : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // None while the state is not known yet.
    [[nodiscard]] virtual std::optional<AppLifecycleState> state() const = 0;

Q_SIGNALS:
    void stateChanged(orsel::AppLifecycleState state);
};

}  // namespace orsel
