#pragma once

#include <QString>

namespace orsel {

// A picked photo that is staged locally but not yet part of a saved memo.
struct MemoAttachmentDraft {
    QString localPath;
    QString fileName;
    QString contentType;
};

}  // namespace orsel
