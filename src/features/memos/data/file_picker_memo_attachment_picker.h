#pragma once

#include "features/memos/application/memo_attachment_picker.h"

#include <QString>

namespace orsel {

class FileDialog;

// Lets the user choose photos in the open-file dialog and stages a private copy of each accepted one
// in the user's staging folder, until the memo that holds it is saved or the draft is dropped.
class FilePickerMemoAttachmentPicker final : public MemoAttachmentPicker {
public:
    static constexpr qint64 kMaxPhotoBytes = 20'971'520;

    struct Folders {
        // The per-user application-support folder of the application.
        QString supportFolder;
        // The user key text of the signed-in user; each user stages in a folder of their own.
        QString userKey;
    };

    // dialog must outlive the picker.
    FilePickerMemoAttachmentPicker(Folders folders, FileDialog& dialog);

    // Support folder, "memo-images", user key.
    [[nodiscard]] const QString& stagingFolder() const { return m_stagingFolder; }

    QCoro::Task<MemoAttachmentPickResult> pickImages(int maxCount) override;
    // Deletes only files that really lie inside the staging folder, whatever the drafts' paths say.
    QCoro::Task<> discardDrafts(QList<MemoAttachmentDraft> drafts) override;
    QCoro::Task<> clearAllDrafts() override;

private:
    QString m_stagingFolder;
    FileDialog& m_dialog;
};

}  // namespace orsel
