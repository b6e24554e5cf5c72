/*
 * Hands the callback to Qt as a zero-length single-shot timer bound to context.
 */
#include "core/async/after_next_frame.h"

#include <QTimer>

namespace orsel {

void afterNextFrame(QObject* context, std::function<void()> callback)
{
    QTimer::singleShot(0, context, std::move(callback));
}

}  // namespace orsel
