#pragma once

#include "core/async/change_notifier.h"
#include "core/time/date_time.h"
#include "features/memos/domain/memo.h"
#include "features/memos/domain/memo_attachment.h"
#include "features/memos/domain/memo_attachment_draft.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace orsel {

// A new memo as the composer hands it over.
struct NewMemo {
    QString content;
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
    QList<MemoAttachmentDraft> attachments;
};

// An edit of a memo's text, dates and photos as the edit form hands it over.
struct MemoEdit {
    QString memoId;
    QList<MemoAttachmentDraft> addedAttachments;
    QString content;
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
    // Photos of the memo that stay, in their order.
    QList<MemoAttachment> retainedAttachments;
};

struct NewMemoItem {
    QString memoId;
    QString content;
};

struct MemoItemEdit {
    QString memoId;
    QString itemId;
    QString content;
};

struct MemoItemRef {
    QString memoId;
    QString itemId;
};

// A memo dragged between two others.
struct MemoMove {
    QString memoId;
    // The memo shown directly below the new place, if any.
    std::optional<QString> afterMemoId;
    // The memo shown directly above the new place, if any.
    std::optional<QString> beforeMemoId;
};

// The memos of one space as the memo screens see them. Listeners hear changed() after every change of
// the memo list. Each operation completes once the change is recorded and fails with the store's error.
// Only the creator of a store disposes it.
class MemoStore : public ChangeNotifier {
    Q_OBJECT

public:
    explicit MemoStore(QObject* parent = nullptr) : ChangeNotifier(parent) {}

    // The space's memos that are not deleted, open and done alike, in the store's own order; screens
    // that need the display order sort a copy with compareMemoDisplayOrder.
    [[nodiscard]] virtual QList<MemoPtr> memos() const = 0;
    // The memos done for the current user, newest createdAt first.
    [[nodiscard]] virtual QList<MemoPtr> doneMemos() const = 0;
    [[nodiscard]] virtual QString currentUserId() const = 0;
    [[nodiscard]] virtual QString currentUserName() const = 0;

    // Starts loading and syncing; called once after the inbox's first frame.
    virtual QCoro::Task<> initialize() = 0;
    virtual QCoro::Task<> resumeSync() = 0;

    // Nothing happens when the trimmed text is empty and there are no photos.
    virtual QCoro::Task<> addMemo(NewMemo memo) = 0;
    // Nothing happens when the trimmed text is empty and both photo lists are empty.
    virtual QCoro::Task<> updateMemo(MemoEdit edit) = 0;
    virtual QCoro::Task<> addMemoItem(NewMemoItem item) = 0;
    virtual QCoro::Task<> updateMemoItem(MemoItemEdit edit) = 0;
    virtual QCoro::Task<> toggleMemoItem(MemoItemRef item) = 0;
    virtual QCoro::Task<> deleteMemoItem(MemoItemRef item) = 0;
    virtual QCoro::Task<> deleteMemo(QString memoId) = 0;
    virtual QCoro::Task<> markSeen(QString memoId) = 0;
    // Completes a memo and marks it seen for the current user.
    virtual QCoro::Task<> markDone(QString memoId) = 0;
    virtual QCoro::Task<> reopen(QString memoId) = 0;
    virtual QCoro::Task<> reorderMemo(MemoMove move) = 0;
};

}  // namespace orsel
