#pragma once

#include <QString>

namespace orsel {

// The file a user works in while the shared file of earlier versions cannot be read (another
// program holds its lock): beside the user's own file, under a name of its own, so that the
// user's file stays missing and a later start asks the shared file again.
[[nodiscard]] QString provisionalDatabasePath(const QString& userDatabasePath);

// The question is settled without the shared file: the provisional file becomes the user's file
// by a rename, after a hot journal that a crash left beside it was played back. False, with a
// debug line, when it cannot be moved now; the provisional file then stays in use.
[[nodiscard]] bool promoteProvisionalDatabase(const QString& provisional, const QString& userDatabasePath);

// The shared file was adopted as the user's file: the rows of the provisional file join it, and
// the provisional file is removed. The commands queue after the adopted ones, in their own order;
// a memo row replaces the adopted one unless only the adopted one carries unsent changes; receipts
// come from the provisional file and each cursor is the later of the two. Running it again on
// the same two files adds nothing, so a crash before the removal loses and doubles nothing.
// A failure (a damaged file, a full disk) throws and leaves the provisional file in place.
void mergeProvisionalDatabase(const QString& provisional, const QString& userDatabasePath);

}  // namespace orsel
