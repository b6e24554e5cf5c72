#pragma once

#include "features/memos/data/memo_command_transport.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

namespace orsel::test {

// A command transport that records what it was asked to send and answers from a script: each
// command id may have a list of failures to throw, one per send, before it succeeds.
class FakeMemoCommandTransport final : public MemoCommandTransport {
public:
    ~FakeMemoCommandTransport() override { *m_alive = false; }

    QCoro::Task<> send(OutboxCommand command) override;

    void failNext(const QString& commandId, std::exception_ptr error, int times = 1);
    void failAlways(const QString& commandId, std::exception_ptr error);
    // Sends wait from now on until release().
    void hold() { m_holding = true; }
    void release() { m_holding = false; }

    [[nodiscard]] const QStringList& sentIds() const { return m_sent; }
    [[nodiscard]] int inFlight() const { return m_inFlight; }
    // Runs when a send begins, before it is answered.
    std::function<void(const OutboxCommand&)> onSend;

private:
    QStringList m_sent;
    QHash<QString, QList<std::exception_ptr>> m_failures;
    QHash<QString, std::exception_ptr> m_permanentFailures;
    bool m_holding = false;
    // Tells a held send whether its transport still exists.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_inFlight = 0;
};

}  // namespace orsel::test
