#pragma once

#include "core/platform/fake_download_client.h"
#include "core/platform/fake_file_dialog.h"
#include "features/memos/data/supabase_memo_store.h"
#include "features/memos/data/supabase_memo_store_factory.h"

#include <QMap>
#include <QString>

#include <memory>
#include <vector>

namespace orsel {
class BackendClient;
}

namespace orsel::test {

class AccountContract;
class BackendTestFixture;

// One member's program on the test backend: its own login, its own factory (database, photo
// cache, picker) and the synced store of one space, wired with the real sync engine. The photo
// cache lives below the application-support folder the test set.
struct SyncedMemoMember {
    QString userId;
    std::unique_ptr<BackendClient> client;
    FakeDownloadClient downloads;
    FakeFileDialog dialog;
    std::unique_ptr<SupabaseMemoStoreFactory> factory;
    std::unique_ptr<SupabaseMemoStore> store;

    // Signs "<name>@example.com" in, makes the user a member of spaceId and opens that store.
    void join(BackendTestFixture& fixture, AccountContract& accounts, const QString& name, const QString& spaceId,
              const QMap<QString, QString>& authorNames = {});
    // Disposes the store and the factory and closes the database; safe when never joined.
    void close();

    [[nodiscard]] std::vector<OutboxCommand> queue();
    [[nodiscard]] MemoPtr shownWithContent(const QString& content) const;
    [[nodiscard]] MemoPtr shown(const QString& memoId) const;
};

}  // namespace orsel::test
