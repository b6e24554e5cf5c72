#pragma once

#include <QString>

namespace orsel {

// One of the user's spaces as the space switcher and the shared-text flow offer it.
struct MemoSpaceDestination {
    QString spaceId;
    QString name;
    int newMemoCount = 0;
    bool isPersonal = false;
};

}  // namespace orsel
