#include "core/async/next_signal.h"

#include <QTimer>

namespace orsel::next_signal_detail {

void Wait::finish(bool byEmission, bool resumeNow)
{
    if (done)
        return;
    done = true;
    emitted = byEmission;
    if (QObject* ended = context.data()) {
        context = nullptr;
        ended->deleteLater();
    }
    std::coroutine_handle<> handle = std::exchange(waiter, {});
    if (!handle)
        return;
    if (resumeNow)
        handle.resume();
    else
        QTimer::singleShot(0, [handle] { handle.resume(); });
}

}  // namespace orsel::next_signal_detail
