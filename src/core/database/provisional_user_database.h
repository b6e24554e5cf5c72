#pragma once

#include <QString>

namespace orsel {

// The file a user works in while the shared file of earlier versions cannot be read (another
// program holds its lock): beside the user's own file, under a name of its own, so that the
// user's file stays missing and a later start asks the shared file again.
[[nodiscard]] QString provisionalDatabasePath(const QString& userDatabasePath);

enum class ProvisionalPromotion {
    // The provisional file is the user's file now.
    promoted,
    // It cannot be moved now; the user goes on working in it.
    staysInUse,
    // It is damaged: the user gets a file of their own, and the provisional one waits beside it,
    // untouched, for a start that can merge it.
    keptAside,
};

// The question is settled without the shared file: the provisional file becomes the user's file
// by a rename, after a hot journal that a crash left beside it was played back. Says so in a
// debug line when it does not.
[[nodiscard]] ProvisionalPromotion promoteProvisionalDatabase(const QString& provisional,
                                                              const QString& userDatabasePath);

// The user's file exists (the shared file was adopted, or an earlier start kept the provisional
// file aside): the rows of the provisional file join it, and the provisional file is removed. Each
// memo's commands keep their order, the joining ones behind the adopted file's own except those
// the user made there later; a memo row replaces the adopted one unless that one carries unsent
// changes the provisional one lacks, or later ones, or a later server version; the later receipt
// and the later cursor stay. The copy and the emptying of the provisional file are one commit, so
// a kill loses and doubles nothing and the rows join exactly once. A failure (a damaged file, a
// full disk) throws and leaves both files as they were.
void mergeProvisionalDatabase(const QString& provisional, const QString& userDatabasePath);

// The same, but the user's file opens whatever happens to the provisional one: a provisional file
// that cannot be merged now stays as it is, with a debug line, for a later start.
void joinProvisionalDatabase(const QString& provisional, const QString& userDatabasePath);

}  // namespace orsel
