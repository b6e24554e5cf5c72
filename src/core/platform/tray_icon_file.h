#pragma once

#include <QByteArray>
#include <QString>

namespace orsel {

// Writes the tray icon to "orsel_bim/tray_icon.ico" below temporaryFolder and answers the file's
// full path; throws AppFailure when it cannot. The temporary folder is shared with other users:
// the "orsel_bim" folder must be a real folder of this user (not a link), and the file is replaced
// by an atomic rename after any link at its name is removed. The call does not wait for the disk:
// the bytes are flushed to it in the background.
[[nodiscard]] QString writeTrayIconFile(const QString& temporaryFolder, const QByteArray& bytes);

}  // namespace orsel
