/*
 * Holds the order being tried out while rows are dragged and, on the second toggle, hands it to
 * reorderMemo one move at a time. m_reordering and m_savingOrder decide what toggle and moveEntry
 * may do, and each change ends in stateChanged. Saving stops at the first move that fails.
 */
#include "features/memos/presentation/list/memo_reorder_session.h"

#include "core/presentation/message_bar_model.h"
#include "features/memos/presentation/shared/memo_message_bars.h"
#include "features/memos/presentation/list/memo_reorder_plan.h"

#include <QPointer>

namespace orsel {

MemoReorderSession::MemoReorderSession(Setup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup)) {}

QStringList MemoReorderSession::visibleOrder(const QStringList& openIds) const
{
    return m_reordering ? applyPreviewOrder(openIds, m_previewOrder) : openIds;
}

QCoro::Task<> MemoReorderSession::toggle(QStringList openIds)
{
    if (m_savingOrder)
        co_return;
    if (!m_reordering) {
        m_reordering = true;
        m_previewOrder = openIds;
        Q_EMIT stateChanged();
        co_return;
    }
    m_savingOrder = true;
    Q_EMIT stateChanged();
    // The session can be destroyed while a move is awaited. The guard is therefore checked after
    // each await, before members are touched, and reorderMemo is copied into the coroutine.
    QPointer<MemoReorderSession> guard(this);
    const QList<MemoMove> moves = planReorderMoves(openIds, visibleOrder(openIds));
    const auto reorderMemo = m_setup.reorderMemo;
    bool failed = false;
    for (const MemoMove& move : moves) {
        try {
            co_await reorderMemo(move);
        } catch (const std::exception&) {
            failed = true;
        }
        if (!guard)
            co_return;
        if (failed)
            break;
    }
    m_savingOrder = false;
    if (failed) {
        if (MessageBarModel* bars = m_setup.messageBars())
            memo_bars::orderNotSaved().showOn(*bars);
    } else {
        m_reordering = false;
        m_previewOrder.reset();
    }
    Q_EMIT stateChanged();
}

void MemoReorderSession::moveEntry(const QStringList& visibleIds, int from, int to)
{
    if (m_savingOrder || from == to || !m_reordering)
        return;
    m_previewOrder = movePreviewEntry(visibleIds, from, to);
    Q_EMIT stateChanged();
}

}  // namespace orsel
