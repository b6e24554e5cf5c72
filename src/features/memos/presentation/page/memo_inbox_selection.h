#pragma once

#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/sheets/orsel_bim_confirm_dialog.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <exception>
#include <functional>

namespace orsel {

class MemoInboxPageState;
class MessageBarModel;

// The inbox's selection of own memos and the commands on memos: bulk delete, complete with undo,
// reopen. The selection itself is the page state's; this changes it there.
class MemoInboxSelection final : public QObject {
    Q_OBJECT

public:
    // What the commands work with besides the page's state and store.
    struct Setup {
        std::function<QCoro::Task<bool>(ConfirmDialogOptions)> confirm;
        std::function<MessageBarModel*()> messageBars;
        std::function<void(const std::exception&)> showError;
    };

    MemoInboxSelection(MemoStore& store, MemoInboxPageState& state, Setup setup, QObject* parent = nullptr);

    [[nodiscard]] bool isDeleting() const { return m_deleting; }

    void startSelection(const Memo& memo);
    void toggleSelection(const Memo& memo);
    void clearSelection();

    // Refused while a bulk delete runs.
    QCoro::Task<> deleteSelectedMemos();
    QCoro::Task<> completeMemo(QString memoId);
    QCoro::Task<> reopenMemo(QString memoId);

private:
    [[nodiscard]] bool isMine(const Memo& memo) const;
    QCoro::Task<> runBulkDelete(QStringList candidates);

    MemoStore& m_store;
    MemoInboxPageState& m_state;
    Setup m_setup;
    bool m_deleting = false;
};

}  // namespace orsel
