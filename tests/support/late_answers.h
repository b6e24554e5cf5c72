#pragma once

#include <QCoreApplication>
#include <QEvent>

namespace orsel::test {

// Work that was still running when its owner went (a database call answered by a joined worker, a
// reply deleted with its manager) answers through the event loop. A test that ends right there
// would leave those coroutines suspended for good, which the leak checker rightly reports; the
// answers are all posted by the time the owners are gone, so a few rounds deliver every one.
inline void deliverLateAnswers()
{
    for (int round = 0; round < 8; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

}  // namespace orsel::test
