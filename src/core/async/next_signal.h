#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

namespace orsel {

namespace next_signal_detail {

struct Wait {
    bool done = false;
    bool emitted = false;
    std::coroutine_handle<> waiter;
    QPointer<QObject> context;

    // The first end wins. The waiter resumes from the event loop, never inside the emitter, and
    // never inside the destructor of a sender that goes: its owner may be half torn down then.
    void finish(bool byEmission);
};

struct Awaiter {
    std::shared_ptr<Wait> wait;

    bool await_ready() const noexcept { return wait->done; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { wait->waiter = handle; }
    bool await_resume() const noexcept { return wait->emitted; }
};

}  // namespace next_signal_detail

// Waits for the next emission of a sender's signal; false after the timeout or when the sender
// goes first. Use it instead of QCoro's own signal wait for a signal that may fire twice in a row:
// that one can be handed the second, queued emission after it has ended and read freed memory.
// Without a timeout the wait ends only by the emission or by the sender going, which is what a
// reply that its manager deletes unfinished needs: QCoro's own wait would never end then.
template <typename Sender, typename Signal>
QCoro::Task<bool> nextSignal(Sender* sender, Signal signal, std::optional<std::chrono::milliseconds> timeout = {})
{
    auto wait = std::make_shared<next_signal_detail::Wait>();
    // Goes with the sender; every connection of the wait goes with it.
    auto* context = new QObject(sender);
    wait->context = context;
    QObject::connect(sender, signal, context, [wait] { wait->finish(true); });
    QObject::connect(context, &QObject::destroyed, [wait] { wait->finish(false); });
    if (timeout)
        QTimer::singleShot(*timeout, context, [wait] { wait->finish(false); });
    const next_signal_detail::Awaiter awaiter{wait};
    co_return co_await awaiter;
}

}  // namespace orsel
