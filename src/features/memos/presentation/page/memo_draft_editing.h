#pragma once

#include "features/memos/application/memo_attachment_picker.h"
#include "features/memos/application/memo_editor_draft.h"
#include "features/memos/presentation/page/memo_draft_state.h"
#include "features/memos/presentation/sheets/memo_date_choice.h"

#include <QCoroTask>
#include <QList>

#include <exception>
#include <functional>

class QObject;

namespace orsel {

// The draft changes that the memo composer, the edit form and the shared-text page have in common:
// a due date and reminder chosen through the date sheet, photos staged through the picker and
// removed again. The draft stays in the state its screen draws; this reads and replaces it there.
// Keep one as a member of its screen: a step that waits goes on only while that screen lives.
class MemoDraftEditing final {
public:
    struct Setup {
        // The screen; once it is gone, an answer that comes back changes nothing.
        QObject* screen = nullptr;
        // Without one no date is offered.
        DateChooser chooseDate;
        // Called just before the date sheet opens.
        std::function<void()> dismissFocus;
        // Without one no photos are offered.
        MemoAttachmentPicker* picker = nullptr;
        // A pick the picker refused; its message is meant for the user.
        std::function<void(const MemoAttachmentPickException&)> onPickRefused;
        // Any other failure of a pick. Left empty, the failure goes on to whoever awaits the pick.
        std::function<void(const std::exception&)> onPickFailed;
        // The pick brought more photos than there was room for; the first ones were kept.
        std::function<void()> onPickLimitReached;
        // Staged photos that a running save has handed to the store; removing one deletes no file.
        std::function<QList<MemoAttachmentDraft>()> photosBeingSaved;
    };

    // draft is the one the screen draws; it is read and replaced only while the screen lives.
    MemoDraftEditing(MemoDraftState& draft, Setup setup);
    MemoDraftEditing(const MemoDraftEditing&) = delete;
    MemoDraftEditing& operator=(const MemoDraftEditing&) = delete;

    // The choice is applied to the draft as it is when the sheet answers.
    QCoro::Task<> chooseDate();
    void clearSchedule();
    // Asks for as many photos as there is room for. Photos that arrive after the screen went are
    // deleted again.
    QCoro::Task<> pickImages();
    // An index out of range changes nothing.
    void removeAddedAt(int index);
    // Deletes staged copies that will not be saved.
    void discard(QList<MemoAttachmentDraft> drafts) const;

private:
    MemoDraftState& m_draft;
    Setup m_setup;
};

// Staged photos are told apart by their file.
[[nodiscard]] bool containsStagedPhoto(const QList<MemoAttachmentDraft>& list, const MemoAttachmentDraft& photo);

}  // namespace orsel
