#pragma once

#include "features/memos/application/memo_attachment_picker.h"

namespace orsel::test {

// A photo picker for screen tests: answers the next scripted result (or throws the scripted
// refusal) and records what it was asked and what it discarded.
class ScreensFakePicker final : public MemoAttachmentPicker {
public:
    MemoAttachmentPickResult nextResult;
    std::optional<QString> refusal;
    QList<int> requested;
    QList<MemoAttachmentDraft> discarded;

    QCoro::Task<MemoAttachmentPickResult> pickImages(int maxCount) override;
    QCoro::Task<> discardDrafts(QList<MemoAttachmentDraft> drafts) override;
    QCoro::Task<> clearAllDrafts() override { co_return; }
};

// A staged photo whose path names it.
[[nodiscard]] MemoAttachmentDraft stagedPhoto(const QString& name);

}  // namespace orsel::test
