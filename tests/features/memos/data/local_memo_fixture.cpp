/*
 * Gives tests a real memo database on disk with the local data source on top. The constructor sets
 * up folders, database and source in that order; the destructor drops the source, then closes the
 * database. A test puts rows in with insertMemo, calls the source and reads the tables back, and
 * failWrites makes chosen writes fail. Database tasks are awaited inside, so the helpers can be
 * called like plain functions.
 */
#include "local_memo_fixture.h"

#include <QDir>
#include <QFile>

namespace orsel::test {

namespace {

std::vector<SqlOrder> bySequence()
{
    return {SqlOrder{"sequence", false}};
}
std::vector<SqlOrder> byId()
{
    return {SqlOrder{"id", false}};
}
std::vector<SqlOrder> byMemoAndUser()
{
    return {SqlOrder{"memo_id", false}, SqlOrder{"user_id", false}};
}

}  // namespace

// A memo by the partner that counts as already synced; fields not named here keep the companion's
// defaults.
LocalMemosCompanion storedMemo(const QString& id, double sortOrder, std::int64_t createdSeconds)
{
    return LocalMemosCompanion{.id = id,
                               .spaceId = kSpace,
                               .authorId = kPartner,
                               .content = QStringLiteral("메모 ") + id,
                               .createdAt = DateTime::fromDatabaseSeconds(createdSeconds),
                               .sortOrder = sortOrder,
                               .syncState = QStringLiteral("synced")};
}

LocalMemoFixture::LocalMemoFixture()
{
    QDir root(m_folder.path());
    root.mkpath(QStringLiteral("staging"));
    root.mkpath(QStringLiteral("cache"));
    root.mkpath(QStringLiteral("outside"));
    m_database = AppDatabase::atPath(m_folder.filePath(QStringLiteral("memos.sqlite")));
    m_source =
        std::make_unique<DriftMemoLocalDataSource>(*m_database, MemoPhotoFolders{stagingFolder(), cacheFolder()});
}

LocalMemoFixture::~LocalMemoFixture()
{
    // The source was built on a reference to the database, so it goes before the close.
    m_source.reset();
    awaitTask(m_database->close());
}

void LocalMemoFixture::insertMemo(const LocalMemosCompanion& row)
{
    awaitTask(m_database->localMemos().insert(*m_database, row));
}

LocalMemo LocalMemoFixture::memo(const QString& id)
{
    return awaitTask(m_database->localMemos().single(*m_database, SqlFilter::equals("id", id)));
}

std::vector<LocalMemo> LocalMemoFixture::memos()
{
    return awaitTask(m_database->localMemos().select(*m_database, {}, byId()));
}

std::vector<OutboxCommand> LocalMemoFixture::commands()
{
    return awaitTask(m_database->outboxCommands().select(*m_database, {}, bySequence()));
}

std::vector<LocalMemoReceipt> LocalMemoFixture::receipts()
{
    return awaitTask(m_database->localMemoReceipts().select(*m_database, {}, byMemoAndUser()));
}

QStringList LocalMemoFixture::commandTexts()
{
    QStringList texts;
    for (const OutboxCommand& command : commands())
        texts << command.commandType + QLatin1Char(' ') + command.payloadJson;
    return texts;
}

// Comparing two snapshots shows whether an operation left memos, receipts, queued commands and
// sync cursors unchanged.
QString LocalMemoFixture::snapshot()
{
    QStringList rows;
    for (const LocalMemo& memo : memos())
        rows << memo.toText();
    for (const LocalMemoReceipt& receipt : receipts())
        rows << receipt.toText();
    for (const OutboxCommand& command : commands())
        rows << command.toText();
    for (const SyncCursor& cursor : awaitTask(m_database->syncCursors().select(*m_database)))
        rows << cursor.toText();
    return rows.join(QLatin1Char('\n'));
}

// The trigger stays in the database, so each matching write fails from now on, and ABORT undoes
// the failing statement. kind may be UPDATE and condition NEW.id = 'm-1'; an empty condition
// matches every row.
void LocalMemoFixture::failWrites(const QString& kind, const QString& table, const QString& condition)
{
    // The counter keeps trigger names unique, so one test can set several failures.
    const QString name = QStringLiteral("injected_failure_%1").arg(++m_triggers);
    const QString when = condition.isEmpty() ? QString() : QStringLiteral(" WHEN ") + condition;
    // One arg call fills all four values in a single pass, so a percent sign in the condition is
    // not taken for a placeholder.
    awaitTask(m_database->execute(QStringLiteral("CREATE TRIGGER \"%1\" BEFORE %2 ON \"%3\"%4 BEGIN "
                                                 "SELECT RAISE(ABORT, 'injected failure'); END;")
                                      .arg(name, kind, table, when)));
}

QString LocalMemoFixture::writeFile(const QString& folder, const QString& name)
{
    // The folder must exist, as QFile creates none; an existing file is overwritten.
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("photo");
    return path;
}

}  // namespace orsel::test
