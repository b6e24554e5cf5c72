#pragma once

#include "features/memos/application/memo_store.h"

#include <QMap>
#include <QString>

namespace orsel {

// The store of one real space as its owner sees it: the memo screens' MemoStore, plus the member
// names that the owner passes in whenever the space's member list changes.
class SpaceMemoStore : public MemoStore {
    Q_OBJECT

public:
    using MemoStore::MemoStore;

    [[nodiscard]] virtual const QString& spaceId() const = 0;
    // Member user ids to display names; a store redraws only when they really differ.
    virtual void updateAuthorNames(const QMap<QString, QString>& names) = 0;
};

}  // namespace orsel
