#pragma once

#include "features/memos/application/memo_attachment_picker.h"
#include "features/memos/application/memo_editor_draft.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/page/memo_draft_editing.h"

#include <QObject>

#include <exception>
#include <functional>

namespace orsel {

class MemoInboxPageState;
class MessageBarModel;

// The operations of the inbox composer: sending the draft, staging and removing photos, choosing
// or clearing the date and reminder. They change the draft and the text of the page's state.
class MemoComposerFlow final : public QObject {
    Q_OBJECT

public:
    // What the flow works with besides the page's state and store.
    struct Setup {
        MemoAttachmentPicker* picker = nullptr;
        DateChooser chooseDate;
        // Takes the keyboard focus from the composer before a sheet opens.
        std::function<void()> dismissFocus;
        std::function<MessageBarModel*()> messageBars;
        std::function<void(const std::exception&)> showError;
    };

    MemoComposerFlow(MemoStore& store, MemoInboxPageState& state, Setup setup, QObject* parent = nullptr);

    [[nodiscard]] bool isSending() const { return m_sending; }
    // Photos handed to the store by a send that has not finished; they must not be discarded.
    [[nodiscard]] const QList<MemoAttachmentDraft>& attachmentsBeingSent() const { return m_beingSent; }

    // A second send while one is awaited does nothing.
    QCoro::Task<> submitMemo();
    QCoro::Task<> pickMemoImages();
    void removeMemoImage(int index);
    QCoro::Task<> chooseDate();
    void clearMemoSchedule();
    void useCalendarDateForMemo(const DateTime& date);

Q_SIGNALS:
    void sendingChanged();
    // The composer shown should take the keyboard focus (after a send, or a day chosen for it).
    void composerFocusRequested();

private:
    void finishSend(const MemoEditorDraft& sent);
    void showMessage(const QString& text, int durationMs);
    void showError(const std::exception& error);

    MemoStore& m_store;
    MemoInboxPageState& m_state;
    Setup m_setup;
    bool m_sending = false;
    QList<MemoAttachmentDraft> m_beingSent;
    MemoDraftEditing m_editing;
};

}  // namespace orsel
