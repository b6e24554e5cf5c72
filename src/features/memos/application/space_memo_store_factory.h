#pragma once

#include "features/memos/application/memo_store_factory.h"
#include "features/memos/application/space_memo_store.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace orsel {

class MemoAttachmentCache;
class MemoAttachmentPicker;

// The memo store factory of one signed-in user as the space gate uses it: stores of real spaces,
// and the user's photo cache and photo picker, which the memo screens receive.
class SpaceMemoStoreFactory : public MemoStoreFactory {
public:
    // A new store for one space, at once; the caller owns and disposes it. Fails after dispose().
    [[nodiscard]] virtual std::unique_ptr<SpaceMemoStore> createSpaceStore(MemoStoreRequest request) = 0;
    // Completes once the user's local database is open; fails with a LocalMemoDataFailure when it
    // cannot be (a damaged file is left as it is). Called again after such a failure, it tries
    // the file afresh. No store may be created while it has not succeeded.
    virtual QCoro::Task<> openLocalData() = 0;
    [[nodiscard]] virtual MemoAttachmentCache& userAttachmentCache() const = 0;
    // Stages picked photos in the user's own folder, which clearing the user's data empties.
    [[nodiscard]] virtual MemoAttachmentPicker& userAttachmentPicker() const = 0;
};

// Makes the factory of a signed-in user from the user id.
using SpaceMemoStoreFactoryBuilder = std::function<std::unique_ptr<SpaceMemoStoreFactory>(const QString& userId)>;

}  // namespace orsel
