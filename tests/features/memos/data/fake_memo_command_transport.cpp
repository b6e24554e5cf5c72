/*
 * Plays the remote end for outbox commands: each send logs its id, runs the hook, waits while
 * held, then throws a failure scripted for that id or completes. A permanent failure wins over the
 * one-time ones, which stay queued.
 */
#include "fake_memo_command_transport.h"

#include <QCoroTimer>

#include <chrono>

namespace orsel::test {

QCoro::Task<> FakeMemoCommandTransport::send(OutboxCommand command)
{
    // The coroutine keeps its own share of the flag: members can't be read once the transport is
    // destroyed, so this is tested before m_holding after each sleep.
    const std::shared_ptr<bool> alive = m_alive;
    m_sent << command.id;
    ++m_inFlight;
    if (onSend)
        onSend(command);
    while (*alive && m_holding)
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    if (!*alive)
        co_return;
    --m_inFlight;
    if (const auto permanent = m_permanentFailures.find(command.id); permanent != m_permanentFailures.end())
        std::rethrow_exception(*permanent);
    auto scripted = m_failures.find(command.id);
    if (scripted != m_failures.end() && !scripted->isEmpty())
        std::rethrow_exception(scripted->takeFirst());
}

void FakeMemoCommandTransport::failNext(const QString& commandId, std::exception_ptr error, int times)
{
    for (int i = 0; i < times; ++i)
        m_failures[commandId].append(error);
}

void FakeMemoCommandTransport::failAlways(const QString& commandId, std::exception_ptr error)
{
    m_permanentFailures.insert(commandId, error);
}

}  // namespace orsel::test
