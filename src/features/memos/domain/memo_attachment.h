#pragma once

#include <QString>

#include <optional>

namespace orsel {

// A photo of a memo. storagePath is the backend object path "<spaceId>/<memoId>/<id><extension>",
// empty when there is none (the in-memory store, or a row the backend sent without one).
struct MemoAttachment {
    QString id;
    QString fileName;
    QString contentType;
    QString storagePath;
    std::optional<QString> localPath;
    std::optional<QString> downloadUrl;
};

}  // namespace orsel
