#pragma once

#include "features/memos/domain/memo_attachment_draft.h"

#include <QList>

namespace orsel {

struct MemoAttachmentPickResult {
    // The photos accepted, at most the requested number.
    QList<MemoAttachmentDraft> drafts;
    // More photos were chosen than allowed, so only the first ones were kept.
    bool limitReached = false;

    // The result of a cancelled dialog.
    [[nodiscard]] static MemoAttachmentPickResult cancelled() { return {}; }
};

}  // namespace orsel
