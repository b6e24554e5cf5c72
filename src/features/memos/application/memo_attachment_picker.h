#pragma once

#include "features/memos/application/memo_attachment_pick_exception.h"
#include "features/memos/application/memo_attachment_pick_result.h"

#include <QCoroTask>
#include <QList>

namespace orsel {

// Lets the user pick photos and stages copies of them.
class MemoAttachmentPicker {
public:
    virtual ~MemoAttachmentPicker() = default;

    // maxCount is the number of photos still allowed. May fail with MemoAttachmentPickException.
    virtual QCoro::Task<MemoAttachmentPickResult> pickImages(int maxCount) = 0;
    // Deletes the staged copies of drafts that were not saved.
    virtual QCoro::Task<> discardDrafts(QList<MemoAttachmentDraft> drafts) = 0;
    // Deletes every staged copy of the user.
    virtual QCoro::Task<> clearAllDrafts() = 0;
};

}  // namespace orsel
