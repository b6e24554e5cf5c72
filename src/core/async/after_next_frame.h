#pragma once

#include <QObject>

#include <functional>

namespace orsel {

// Runs callback once the widgets have drawn what is pending now, and only while context lives.
// Widget repaints are posted events, which the event loop handles before zero-length timers, so
// a zero timer lands after the next frame.
void afterNextFrame(QObject* context, std::function<void()> callback);

}  // namespace orsel
