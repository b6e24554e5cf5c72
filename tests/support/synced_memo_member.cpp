/*
 * Builds one signed-in member with a client, a store factory and a memo store of its own, so that
 * several members can share a space in one test. join() must come first, as the lookups and
 * queue() use what it creates without checking. Lookups read the memos the store currently shows,
 * while queue() reads the outbox commands from the member's database. close() takes everything
 * down in reverse order.
 */
#include "synced_memo_member.h"

#include "account_procedures.h"
#include "await_task.h"
#include "core/backend/backend_test_fixture.h"
#include "core/database/app_database.h"
#include "core/database/user_key_text.h"
#include "core/platform/application_support_folder.h"
#include "in_memory_secret_store.h"
#include "features/memos/data/file_memo_attachment_cache.h"

#include <QDir>

namespace orsel::test {

void SyncedMemoMember::join(BackendTestFixture& fixture, AccountContract& accounts, const QString& name,
                            const QString& spaceId, const QMap<QString, QString>& authorNames)
{
    BackendClientOptions options = fixture.options();
    options.secretStore = std::make_shared<InMemorySecretStore>();
    // The folder is named after the member, so members of one fixture need different names to keep
    // their sessions apart.
    options.sessionFolder = fixture.folder.filePath(name);
    QDir().mkpath(options.sessionFolder);
    client = fixture.makeClient(options);
    userId = fixture.signIn(*client, name + QStringLiteral("@example.com"));
    // Membership needs the user id that signing in returns, and is granted before the store starts
    // on that space.
    accounts.addMember(spaceId, userId);
    auto cache = std::make_unique<FileMemoAttachmentCache>(
        FileMemoAttachmentCache::Folders{.supportFolder = applicationSupportFolder(), .userKey = userKeyText(userId)},
        downloads);
    factory = std::make_unique<SupabaseMemoStoreFactory>(
        SupabaseMemoStoreFactory::Dependencies{.client = *client,
                                               .attachmentCache = std::move(cache),
                                               .fileDialog = dialog,
                                               .userId = userId,
                                               .buildSync = {},
                                               .timers = &fixture.timers,
                                               .clock = systemUtcClock()});
    store = factory->createStore(MemoStoreRequest{
        .authorNames = authorNames, .currentUserId = userId, .currentUserName = name, .spaceId = spaceId});
    awaitTask(store->initialize());
}

void SyncedMemoMember::close()
{
    // The store goes before the factory that made it, and the database is closed while the factory
    // still exists to hand it out. The client, on which the factory was built, goes last. The null
    // checks let close() run twice or without a join().
    if (store)
        store->dispose();
    store.reset();
    if (factory) {
        factory->dispose();
        awaitTask(factory->database().close());
    }
    factory.reset();
    client.reset();
}

std::vector<OutboxCommand> SyncedMemoMember::queue()
{
    AppDatabase& database = factory->database();
    return awaitTask(database.outboxCommands().select(database));
}

MemoPtr SyncedMemoMember::shownWithContent(const QString& content) const
{
    // Answers the first match in the store's order when several memos have the same content, and
    // null when none has.
    for (const MemoPtr& memo : store->memos()) {
        if (memo->content() == content)
            return memo;
    }
    return nullptr;
}

MemoPtr SyncedMemoMember::shown(const QString& memoId) const
{
    for (const MemoPtr& memo : store->memos()) {
        if (memo->id() == memoId)
            return memo;
    }
    return nullptr;
}

}  // namespace orsel::test
