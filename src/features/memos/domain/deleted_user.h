#pragma once

#include <QString>

namespace orsel {

// The author id that stands for an account that was deleted: the backend clears the author of its
// memos and items, and the readers of its rows put this id in the author's place.
inline const QString kDeletedUserId = QStringLiteral("__deleted_user__");

}  // namespace orsel
