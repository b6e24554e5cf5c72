/*
 * Ends a wait once and hands its coroutine to the event loop.
 */
#include "core/async/next_signal.h"

#include <QTimer>

namespace orsel::next_signal_detail {

void Wait::finish(bool byEmission)
{
    if (done)
        return;
    done = true;
    emitted = byEmission;
    // The context's later destroyed signal calls finish again and stops at done.
    if (QObject* ended = context.data()) {
        context = nullptr;
        ended->deleteLater();
    }
    if (std::coroutine_handle<> handle = std::exchange(waiter, {}))
        QTimer::singleShot(0, [handle] { handle.resume(); });
}

}  // namespace orsel::next_signal_detail
