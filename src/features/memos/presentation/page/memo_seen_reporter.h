#pragma once

#include "features/memos/application/memo_inbox_session.h"
#include "features/memos/application/memo_store.h"

#include <QObject>

#include <exception>
#include <functional>

namespace orsel {

// Turns "an emphasised row was really on screen" into one seen report per memo: claims the memo
// in the unread tracking, marks it seen in the store without waiting and tells the space gate.
// A failed report releases the claim so that a later exposure tries again.
class MemoSeenReporter final : public QObject {
    Q_OBJECT

public:
    struct Setup {
        MemoStore* store = nullptr;
        MemoInboxSession* session = nullptr;
        // The gate: foreground, inbox tab, window in normal mode and focused.
        std::function<bool()> canRecordExposure;
        std::function<QCoro::Task<>()> onNewMemoSeen;
        std::function<void(const std::exception&)> showError;
    };

    explicit MemoSeenReporter(Setup setup, QObject* parent = nullptr);

    // True when the exposure was taken (the memo was claimed and its report started).
    bool recordExposure(const Memo& memo);
    // The memo's emphasis goes (it was opened); listeners redraw.
    void acknowledge(const QString& memoId);

Q_SIGNALS:
    void acknowledged(const QString& memoId);

private:
    QCoro::Task<> markMemoSeen(QString memoId);

    Setup m_setup;
};

}  // namespace orsel
