#pragma once

#include <QString>

#include <optional>

namespace orsel {

// The folders in which this program keeps one user's photo files: the picker's staged copies and
// the photo cache. A local path from anywhere else (a backend row, a damaged column) is never
// stored, read, copied or deleted on a photo's behalf.
struct MemoPhotoFolders {
    QString stagingFolder;
    QString cacheFolder;

    // support, "memo-images", user key; and support, "orsel_bim", "memo_images", user key.
    [[nodiscard]] static MemoPhotoFolders forUser(const QString& supportFolder, const QString& userKey);

    // Whether the absolute path, once cleaned, lies inside one of the folders; the file need not exist.
    [[nodiscard]] bool holds(const QString& path) const;
    // The file's resolved path when it exists and lies inside one of the folders after "..", links
    // and case are resolved; none otherwise.
    [[nodiscard]] std::optional<QString> existingFileInside(const QString& path) const;
};

// The file's resolved path when it exists and lies inside folder after "..", links and case are
// resolved; none otherwise.
[[nodiscard]] std::optional<QString> resolvedFileInside(const QString& folder, const QString& path);

}  // namespace orsel
