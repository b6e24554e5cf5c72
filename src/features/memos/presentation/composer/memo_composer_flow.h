#pragma once

#include "features/memos/application/memo_attachment_picker.h"
#include "features/memos/application/memo_editor_draft.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/sheets/memo_draft_editing.h"

#include <QObject>

#include <exception>
#include <functional>

namespace orsel {

class MessageBarModel;

// The operations of the inbox composer: sending the draft, staging and removing photos, choosing
// or clearing the date and reminder. The draft and the text live on the page; the flow reads and
// replaces them through its setup.
class MemoComposerFlow final : public QObject {
    Q_OBJECT

public:
    struct Setup {
        MemoStore* store = nullptr;
        MemoAttachmentPicker* picker = nullptr;
        std::function<MemoEditorDraftPtr()> draft;
        std::function<void(MemoEditorDraftPtr)> setDraft;
        // The composer's text as typed, and its replacement (which updates the draft's content).
        std::function<QString()> text;
        std::function<void(QString)> setText;
        std::function<void()> focusComposer;
        std::function<void()> dismissFocus;
        DateChooser chooseDate;
        std::function<MessageBarModel*()> messageBars;
        std::function<void(const std::exception&)> showError;
        std::function<DateTime()> now;
    };

    explicit MemoComposerFlow(Setup setup, QObject* parent = nullptr);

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

private:
    void finishSend(const MemoEditorDraft& sent);
    void showMessage(const QString& text, int durationMs);
    void showError(const std::exception& error);

    Setup m_setup;
    bool m_sending = false;
    QList<MemoAttachmentDraft> m_beingSent;
    MemoDraftEditing m_editing;
};

}  // namespace orsel
