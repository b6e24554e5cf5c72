#pragma once

#include "features/memos/application/memo_store.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <memory>

namespace orsel {

struct MemoStoreRequest {
    // Member user ids to display names.
    QMap<QString, QString> authorNames;
    QString currentUserId;
    QString currentUserName;
    QString spaceId;
};

// Makes the memo stores of one signed-in user; owned by the space gate.
class MemoStoreFactory {
public:
    virtual ~MemoStoreFactory() = default;

    // A new store for one space, at once; the caller owns it and disposes it. Fails after dispose().
    [[nodiscard]] virtual std::unique_ptr<MemoStore> create(MemoStoreRequest request) = 0;
    // Deletes the space's local rows and cached photos.
    virtual QCoro::Task<> clearSpace(QString spaceId) = 0;
    // Deletes every local row, cached photo and staged photo of the user.
    virtual QCoro::Task<> clearAllLocalData() = 0;
    // Closes the user's database; called once.
    virtual void dispose() = 0;
};

}  // namespace orsel
