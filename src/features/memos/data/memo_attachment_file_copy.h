#pragma once

#include <QString>

namespace orsel {

// Copies the bytes of source into target, replacing target. Blocking: run it off the UI thread.
// Returns an empty text on success, else the reason; a failed copy leaves no target behind.
[[nodiscard]] QString copyPhotoFile(const QString& source, const QString& target);

}  // namespace orsel
