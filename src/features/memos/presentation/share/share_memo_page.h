#pragma once

#include "features/memos/application/memo_editor_draft.h"
#include "features/memos/domain/memo_space_destination.h"
#include "features/memos/presentation/page/memo_draft_editing.h"
#include "features/memos/presentation/share/shared_memo_result.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QTextEdit;

namespace orsel {

class MemoEditDateButton;
class MemoEditHeader;
class SharedMemoSpaceButton;

// The full-screen page on which text shared from another application is checked before it
// becomes a memo: the text, the space it goes to and its due date. It saves nothing itself; it
// closes its route with a SharedMemoResult, or with nothing when cancelled.
class ShareMemoPage final : public QWidget {
    Q_OBJECT

public:
    struct Setup {
        QString sharedText;
        // Never empty.
        QList<MemoSpaceDestination> destinations;
        QString initialSpaceId;
        DateChooser chooseDate;
        std::function<void()> onCancel;
        std::function<void(SharedMemoResult)> onSave;
    };

    explicit ShareMemoPage(Setup setup, QWidget* parent = nullptr);
    ~ShareMemoPage() override;

    [[nodiscard]] const MemoEditorDraftPtr& draft() const { return m_draft.draft(); }
    [[nodiscard]] QTextEdit* editor() const { return m_editor; }

    QCoro::Task<> chooseSpace();
    QCoro::Task<> chooseDate();
    void clearSchedule();
    // Nothing happens while the trimmed text is empty.
    void save();

private:
    QWidget* buildBody();
    QWidget* buildTextBox(QWidget* parent);
    // Draws the draft: the save button and the date row.
    void showDraft();
    void dismissInputFocus();

    Setup m_setup;
    MemoSpaceDestination m_selected;
    MemoDraftState m_draft;
    MemoDraftEditing m_editing;
    MemoEditHeader* m_header = nullptr;
    SharedMemoSpaceButton* m_spaceButton = nullptr;
    QTextEdit* m_editor = nullptr;
    MemoEditDateButton* m_dateButton = nullptr;
};

}  // namespace orsel
