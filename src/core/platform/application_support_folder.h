#pragma once

#include <QString>

namespace orsel {

// The per-user folder for the application's own files: below the platform's application-data
// location (the roaming folder on Windows), "com.orselbim" then "orsel_bim". Not created here.
[[nodiscard]] QString applicationSupportFolder();

// Tests point the folder elsewhere; an empty path restores the platform's folder.
void setApplicationSupportFolderForTesting(const QString& path);

}  // namespace orsel
