#pragma once

#include "core/async/next_signal.h"

#include <QCoroTask>
#include <QObject>

namespace orsel::test {

// Holds a fake's answer until the test opens it, so a test decides when, and in which order,
// answers arrive.
class CallLatch final : public QObject {
    Q_OBJECT

public:
    QCoro::Task<> wait()
    {
        if (m_open)
            co_return;
        co_await nextSignal(this, &CallLatch::opened);
    }

    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

}  // namespace orsel::test
