#pragma once

#include "features/memos/domain/memo.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace orsel {

// Which memos of one inbox page carry activity the user has not seen yet (new memos, and memos
// updated by a checklist item), and which of them were already claimed for a seen report.
// Plain state that the page feeds with the store's memo list after every change.
class MemoInboxSession final {
public:
    explicit MemoInboxSession(QString userId) : m_userId(std::move(userId)) {}

    [[nodiscard]] const QString& userId() const { return m_userId; }

    // Updates the state from the complete current memo list of the space.
    void synchronize(const QList<MemoPtr>& memos);
    // The given memos with unread activity that is not a checklist item, in the given order.
    [[nodiscard]] QList<MemoPtr> newMemos(const QList<MemoPtr>& memos) const;
    // The given memos whose unread activity concerns one of their checklist items.
    [[nodiscard]] QList<MemoPtr> updatedMemos(const QList<MemoPtr>& memos) const;
    // The ids of every new and every updated memo of the space, for lookups by id.
    [[nodiscard]] const QSet<QString>& newMemoIds() const { return m_newMemoIds; }
    [[nodiscard]] const QSet<QString>& updatedMemoIds() const { return m_updatedMemoIds; }
    // True exactly once per emphasised memo that is on screen.
    [[nodiscard]] bool claimExposure(const Memo& memo, bool visible);
    // Lets the memo be claimed again, after reporting it seen failed.
    void releaseExposure(const QString& memoId);
    // Stops emphasising the memo; its claim stays.
    void acknowledge(const QString& memoId);
    // Back to the created state: the next synchronize sees every memo for the first time.
    void reset();

private:
    void classify(const Memo& memo);
    [[nodiscard]] static QList<MemoPtr> filtered(const QList<MemoPtr>& memos, const QSet<QString>& ids);

    QString m_userId;
    // The record each memo had at the last synchronize.
    QHash<QString, MemoPtr> m_tracked;
    QSet<QString> m_newMemoIds;
    QSet<QString> m_updatedMemoIds;
    QSet<QString> m_doneMemoIds;
    QSet<QString> m_claimedMemoIds;
};

}  // namespace orsel
