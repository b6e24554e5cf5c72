/*
 * Claims an exposed memo in the session, reports it to the store in a coroutine, and calls the
 * gate's callback only once the store has accepted the report. The store and the session must be
 * set, since they are used unchecked; the callbacks may be empty.
 */
#include "features/memos/presentation/page/memo_seen_reporter.h"

#include "core/async/start_without_waiting.h"
#include "core/log/debug_log.h"
#include "core/util/app_failure.h"

#include <QPointer>

namespace orsel {

MemoSeenReporter::MemoSeenReporter(Setup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup)) {}

bool MemoSeenReporter::recordExposure(const Memo& memo)
{
    // Without a gate callback the memo counts as not visible.
    const bool visible = m_setup.canRecordExposure && m_setup.canRecordExposure();
    if (!m_setup.session->claimExposure(memo, visible))
        return false;
    startWithoutWaiting(markMemoSeen(memo.id()), QStringLiteral("Failed to report a memo as seen: "));
    return true;
}

void MemoSeenReporter::acknowledge(const QString& memoId)
{
    // The session changes first, so listeners that redraw on the signal read the new state.
    m_setup.session->acknowledge(memoId);
    Q_EMIT acknowledged(memoId);
}

QCoro::Task<> MemoSeenReporter::markMemoSeen(QString memoId)
{
    QPointer<MemoSeenReporter> guard(this);
    // The gate's callback belongs to the space gate; the count is lowered even when the page
    // went away meanwhile.
    const auto onNewMemoSeen = m_setup.onNewMemoSeen;
    try {
        co_await m_setup.store->markSeen(memoId);
    } catch (const std::exception& error) {
        if (!guard)
            co_return;
        m_setup.session->releaseExposure(memoId);
        if (m_setup.showError)
            m_setup.showError(error);
        co_return;
    }
    if (!onNewMemoSeen)
        co_return;
    try {
        co_await onNewMemoSeen();
    } catch (const std::exception& error) {
        // Only logged: the store already has the memo as seen, so the claim stays.
        debugLine(QStringLiteral("Failed to clear memo notifications: ") + describeError(error));
    }
}

}  // namespace orsel
