#pragma once

#include "core/time/clock.h"
#include "features/memos/application/memo_attachment_picker.h"
#include "features/memos/application/memo_editor_draft.h"
#include "features/memos/presentation/page/memo_draft_editing.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orsel {

class MemoEditDateButton;
class MemoEditHeader;
class MessageBarModel;

// What the edit form hands back to be saved.
struct MemoEditResult {
    QString content;
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
    QList<MemoAttachment> retainedAttachments;
    QList<MemoAttachmentDraft> addedAttachments;
};

// The form in which the author changes an open memo: text, photos (at most three in all), due date
// and reminder. It marks itself saved only after onSave reports success; until then, and after a
// cancel, the photos staged in it are deleted when it goes away.
class MemoEditForm final : public QWidget {
    Q_OBJECT

public:
    struct Setup {
        // The memo being edited; its photos are looked up for it.
        QString memoId;
        QString content;
        OptionalDateTime dueOn;
        OptionalDateTime remindAt;
        QList<MemoAttachment> attachments;
        MemoAttachmentPicker* picker = nullptr;
        std::function<void()> onCancel;
        // True when the edit was saved.
        std::function<QCoro::Task<bool>(MemoEditResult)> onSave;
        DateChooser chooseDate;
        // The page's services: its photos, its message bars.
        MemoScreenServicesPtr services;
    };

    explicit MemoEditForm(Setup setup, QWidget* parent = nullptr);
    ~MemoEditForm() override;

    [[nodiscard]] const MemoEditorDraftPtr& draft() const { return m_draft.draft(); }
    [[nodiscard]] bool isSaved() const { return m_saved; }
    [[nodiscard]] bool isSaving() const { return m_saving; }
    [[nodiscard]] QPlainTextEdit* editor() const { return m_editor; }

    QCoro::Task<> pickImages();
    void removeRetainedAt(int index);
    void removeAddedAt(int index);
    QCoro::Task<> chooseDate();
    void clearSchedule();
    // Refused while a save runs.
    QCoro::Task<> save();

private:
    void buildEditor(QWidget* content, QVBoxLayout* body);
    void buildPhotoStrip(QWidget* content, QVBoxLayout* body);
    void buildDateButton(QWidget* content, QVBoxLayout* body);
    // Draws the draft: the save button, the date row and, when they changed, the photos.
    void showDraft();
    void refreshPhotos();
    void showMessage(const QString& text, int durationMs);

    Setup m_setup;
    MemoDraftState m_draft;
    MemoDraftEditing m_editing;
    // The draft the photos were drawn from.
    MemoEditorDraftPtr m_photosShown;
    bool m_saved = false;
    bool m_saving = false;
    MemoEditHeader* m_header = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QPushButton* m_addButton = nullptr;
    QWidget* m_strip = nullptr;
    QHBoxLayout* m_stripLayout = nullptr;
    QWidget* m_dateGap = nullptr;
    MemoEditDateButton* m_dateButton = nullptr;
};

}  // namespace orsel
