#pragma once

#include "core/async/change_notifier.h"

#include <QCoroTask>

#include <cstdint>

namespace orsel {

// What the backend memo store needs from the sync engine of its space. Listeners hear changed()
// when the count of commands that could not be delivered changes.
class MemoStoreSync : public ChangeNotifier {
    Q_OBJECT

public:
    explicit MemoStoreSync(QObject* parent = nullptr) : ChangeNotifier(parent) {}

    // Once: loads the backend's changes and starts delivering queued commands.
    virtual QCoro::Task<> start() = 0;
    // Gives paused commands another chance and catches up.
    virtual QCoro::Task<> resume() = 0;
    // Starts delivering the queued commands in the background.
    virtual void flush() = 0;
    [[nodiscard]] virtual std::int64_t issueCount() const = 0;
};

}  // namespace orsel
