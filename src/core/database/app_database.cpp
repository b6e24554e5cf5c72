/*
 * Stores a user's memos, receipts, sync cursors and outgoing commands in a SQLite file, and
 * records what became of each command. A command counts as unfinished while it is pending, sending
 * or paused; success deletes its row, a retry puts it back to pending or paused, and a permanent
 * failure turns it and the later commands of its memo into dead letters. A memo's sync_state is
 * written in the same transaction as the queue change that decides it, so the two stay in step.
 * The sequence column gives the queue order throughout.
 */
#include "core/database/app_database.h"

#include "core/database/app_schema.h"
#include "core/database/database_file_check.h"
#include "core/database/legacy_database_adoption.h"
#include "core/database/repeated_text_reader.h"
#include "core/database/user_key_text.h"
#include "core/database/database_error.h"
#include "core/log/debug_log.h"
#include "core/platform/application_support_folder.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>

namespace orsel {
namespace {

// These texts are stored in the status column, so a changed spelling would no longer match rows
// already written.
const QString kPending = QStringLiteral("pending");
const QString kPaused = QStringLiteral("paused");
const QString kDeadLetter = QStringLiteral("dead_letter");

// The statuses of a command that still stands in the queue. The handwritten SQL below has exactly
// three placeholders for this list, and queuedAfter() keeps a set of the same three, so a change
// here has to be made there too.
SqlArguments unfinishedStatuses()
{
    return sqlArguments(QStringLiteral("pending"), QStringLiteral("sending"), QStringLiteral("paused"));
}

// Process-wide and read by SQLite when it needs a temporary file; set once, before any connection opens.
void setSqliteTemporaryDirectoryOnce(const QString& folder)
{
    static std::once_flag once;
    // SQLite expects this pointer to hold memory from its own allocator, hence sqlite3_mprintf.
    // The first caller's folder stays for the whole process; a later call with another folder
    // changes nothing.
    std::call_once(once, [&] { sqlite3_temp_directory = sqlite3_mprintf("%s", folder.toUtf8().constData()); });
}

// A damaged file is refused before the schema step could write into it.
void initialiseCheckedFile(SqliteConnection& connection)
{
    checkDatabaseFileIsWhole(connection);
    initialiseAppSchema(connection);
}

// Gives a path that is already known the task form in which DatabaseOpening takes it. The
// parameter is a value, so the coroutine keeps its own copy until it is awaited.
QCoro::Task<QString> fixedPath(QString path)
{
    co_return path;
}

// Drops the number an insert gives back, for callers that promise only completion. An exception
// from the insert still passes through the co_await.
QCoro::Task<> discardResult(QCoro::Task<std::int64_t> task)
{
    co_await std::move(task);
}

// The memo rows of a watch; a row that cannot be read (a time no value can hold, say) is left out
// with a debug line, so one damaged row never empties the list.
LocalMemoList readableMemos(SqliteConnection& connection, const QString& sql, const SqlArguments& arguments)
{
    // Looked up once before the pass, since it is needed only to name a row that failed.
    const int idColumn = LocalMemo::table().columnIndex("id");
    LocalMemoList memos;
    RepeatedTextReader repeated = LocalMemo::repeatedTextReader();
    connection.query(sql, arguments, [&](const SqliteRow& row) {
        // Only DatabaseError is taken as a damaged row; another kind of exception leaves the
        // function and ends the whole read. The id is read as optional, so a row with a null id
        // can still be logged.
        try {
            memos.push_back(LocalMemo::fromRow(row, repeated));
        } catch (const DatabaseError& error) {
            debugLine(QStringLiteral("Skipped a stored memo row: id=") +
                      row.optionalText(idColumn).value_or(QString()) + QStringLiteral(", because ") + error.message());
        }
    });
    return memos;
}

// Times are kept in whole seconds. A next attempt time rounded down would let a retry run up to a
// second before its delay has passed, so it is rounded up to the next whole second.
DateTime notBeforeInWholeSeconds(const DateTime& time)
{
    constexpr std::int64_t kMicrosPerSecond = 1'000'000;
    // In C++ the remainder of a negative number is negative, so the second step brings times
    // before 1970 into 0 to 999,999. For 1,250,000 the result is 250,000 and 750,000 is added,
    // giving 2,000,000; for -300,000 it is 700,000 and 300,000 is added, giving 0.
    const std::int64_t intoSecond =
        ((time.microsecondsSinceEpoch() % kMicrosPerSecond) + kMicrosPerSecond) % kMicrosPerSecond;
    return intoSecond == 0 ? time : time.addMicroseconds(kMicrosPerSecond - intoSecond);
}

// Both forms of saveSyncCursor() go through this, so they write the same columns.
SyncCursorsCompanion cursorRow(const SyncCursor& cursor)
{
    return SyncCursorsCompanion{.spaceId = cursor.spaceId,
                                .resourceType = cursor.resourceType,
                                .updatedAt = cursor.updatedAt,
                                .rowId = cursor.rowId};
}

}  // namespace

AppDatabase::AppDatabase(DatabaseOpening opening, QObject* parent) : Database(std::move(opening), parent) {}

AppDatabase::~AppDatabase()
{
    // The base class destructor runs only after this class's own part is gone, so the worker is
    // stopped here, while work still running on it can use the whole object.
    stopWorker();
}

std::unique_ptr<AppDatabase> AppDatabase::forUser(const QString& userId, QObject* parent)
{
    // Has to come before the opening is handed over, because SQLite must not have a connection
    // open when its temporary folder is set.
    setSqliteTemporaryDirectoryOnce(applicationSupportFolder());
    // The name is worked out now, but the path is prepared only when the opening calls this
    // function. It holds copies of both texts because it can run after forUser() has returned.
    DatabaseOpening opening{[name = userDatabaseName(userId), userId] { return prepareUserDatabasePath(name, userId); },
                            &initialiseCheckedFile};
    return std::unique_ptr<AppDatabase>(new AppDatabase(std::move(opening), parent));
}

std::unique_ptr<AppDatabase> AppDatabase::atPath(const QString& path, QObject* parent)
{
    // The path is used as given and SQLite's temporary folder is left alone; the file check and
    // the schema step are the same as for a user's database.
    DatabaseOpening opening{[path] { return fixedPath(path); }, &initialiseCheckedFile};
    return std::unique_ptr<AppDatabase>(new AppDatabase(std::move(opening), parent));
}

QString AppDatabase::userDatabaseName(const QString& userId)
{
    // The name is how a user's file is found again, so another prefix or key text would point to a
    // different file.
    return QStringLiteral("orsel_bim_user_") + userKeyText(userId);
}

QCoro::Task<std::vector<OutboxCommand>> AppDatabase::pendingCommands(QString spaceId)
{
    return m_outbox.select(*this,
                           SqlFilter::equals("space_id", spaceId) && SqlFilter::isIn("status", unfinishedStatuses()),
                           std::vector<SqlOrder>{SqlOrder{"sequence", false}});
}

// Returns the first unfinished command of each memo, which is the one that must go before the
// memo's others. A queue for memos A, B, A, C gives the first A, B and C. stopAfter is asked after
// a head has been added, so the head it stops on is part of the result; without it the whole queue
// is read. It is called on the worker, not on the caller's thread.
QCoro::Task<std::vector<OutboxCommand>>
AppDatabase::pendingHeadCommands(QString spaceId, std::function<bool(const OutboxCommand&)> stopAfter)
{
    // One pass in queue order on the worker, converting only the rows that are heads.
    SqlArguments arguments;
    QString sql =
        m_outbox.selectText(SqlFilter::equals("space_id", spaceId) && SqlFilter::isIn("status", unfinishedStatuses()),
                            {SqlOrder{"sequence", false}}, std::nullopt, arguments);
    const int memoColumn = OutboxCommand::table().columnIndex("memo_id");
    return run([sql = std::move(sql), arguments = std::move(arguments), memoColumn,
                stopAfter = std::move(stopAfter)](SqliteConnection& connection) {
        QSet<QByteArray> seenMemos;
        std::vector<OutboxCommand> heads;
        connection.query(sql, arguments, [&](const SqliteRow& row) {
            const QByteArrayView memoId = row.utf8(memoColumn);
            // The lookup borrows the row's bytes without copying, so rows that are not heads cost
            // no allocation. The set needs a copy of its own, because SQLite's column memory does
            // not outlast the step to the next row.
            if (seenMemos.contains(QByteArray::fromRawData(memoId.data(), memoId.size())))
                return true;
            seenMemos.insert(memoId.toByteArray());
            heads.push_back(OutboxCommand::fromRow(row));
            // Returning false ends the query, so the rows behind the last wanted head are not
            // read.
            return !(stopAfter && stopAfter(heads.back()));
        });
        return heads;
    });
}

// The operations that wrap a transaction are plain functions: GCC 12 mishandles lambdas that
// capture the parameters of a coroutine.
QCoro::Task<> AppDatabase::markCommandSucceeded(OutboxCommand command)
{
    return transaction([this, command = std::move(command)](DatabaseTransaction& tx) -> QCoro::Task<> {
        // The finished command is deleted first; otherwise the search below would find it and the
        // memo would never become synced.
        co_await m_outbox.remove(tx, SqlFilter::equals("id", command.id));
        const SqlFilter sameMemoUnfinished = SqlFilter::equals("space_id", command.spaceId) &&
                                             SqlFilter::equals("memo_id", command.memoId) &&
                                             SqlFilter::isIn("status", unfinishedStatuses());
        // One row is enough to know that something is left, hence the limit of 1.
        const auto remaining = co_await m_outbox.select(tx, sameMemoUnfinished, std::vector<SqlOrder>(), 1);
        if (remaining.empty()) {
            LocalMemosCompanion synced;
            synced.syncState = QStringLiteral("synced");
            co_await m_localMemos.update(tx, synced, SqlFilter::equals("id", command.memoId));
        }
    });
}

namespace {

// The space's unfinished commands after a sequence, and the highest sequence of the table: on the
// worker, inside the work that needs them. A range of the key, so it reads only what came after.
QueuedCommands queuedAfter(SqliteConnection& connection, const QString& spaceId, std::int64_t sequence)
{
    static const QString kRead =
        QStringLiteral(R"(SELECT "sequence", "space_id", "memo_id", "status" FROM "outbox_commands")"
                       R"( WHERE "sequence" > ? ORDER BY "sequence";)");
    static const QSet<QString> kUnfinished{QStringLiteral("pending"), QStringLiteral("sending"), kPaused};
    QueuedCommands read;
    read.readUpTo = sequence;
    const QByteArray space = spaceId.toUtf8();
    connection.query(kRead, sqlArguments(sequence), [&](const SqliteRow& row) {
        // The mark moves over every row, including those of other spaces and finished ones, so the
        // next call does not read them again. Starting from 40, with 41 in another space, 42
        // pending here and 43 a dead letter, the result holds only 42 and readUpTo is 43. With no
        // later rows it stays at 40.
        read.readUpTo = row.integer(0);
        if (row.utf8(1) == space && kUnfinished.contains(row.text(3)))
            read.commands.push_back(QueuedCommandKey{read.readUpTo, row.text(2)});
    });
    return read;
}

// Packs the list into one JSON text for json_each, so a single placeholder takes any number of
// sequences and the SQL text stays the same.
QString sequencesJson(const std::vector<std::int64_t>& sequences)
{
    Json array = Json::array();
    for (const std::int64_t sequence : sequences)
        array.push_back(sequence);
    return toJsonText(array);
}

}  // namespace

// Reads a space's unfinished commands together with the table's highest sequence, the starting
// point from which queuedAfter() later picks up what was added.
QCoro::Task<QueuedCommands> AppDatabase::readOutboxQueue(QString spaceId)
{
    return run([spaceId = std::move(spaceId)](SqliteConnection& connection) {
        static const QString kUnfinished =
            QStringLiteral(R"(SELECT "sequence", "memo_id" FROM "outbox_commands" WHERE "space_id" = ? AND)"
                           R"( "status" IN (?, ?, ?) ORDER BY "sequence";)");
        static const QString kLast = QStringLiteral(R"(SELECT max("sequence") FROM "outbox_commands";)");
        QueuedCommands read;
        SqlArguments arguments = sqlArguments(spaceId);
        for (const SqlValue& status : unfinishedStatuses())
            arguments.push_back(status);
        connection.query(kUnfinished, arguments, [&](const SqliteRow& row) {
            read.commands.push_back(QueuedCommandKey{row.integer(0), row.text(1)});
        });
        // The maximum covers the whole table and not just this space, matching how queuedAfter()
        // advances. On an empty table max() gives one row holding null, which becomes 0.
        connection.query(kLast, {}, [&](const SqliteRow& row) { read.readUpTo = row.optionalInteger(0).value_or(0); });
        return read;
    });
}

// Does the work of the other overload without searching the queue by memo: it checks the sequences
// the caller already knows, then the rows added after lookup.readUpTo. Those later commands of the
// space are returned with the new mark, so the caller can extend what it knows. Everything runs as
// one transaction on the worker.
QCoro::Task<QueuedCommands> AppDatabase::markCommandSucceeded(OutboxCommand command, OutboxSuccessLookup lookup)
{
    auto record = [command = std::move(command), lookup = std::move(lookup)](SqliteConnection& connection) {
        static const QString kDelete = QStringLiteral(R"(DELETE FROM "outbox_commands" WHERE "id" = ?;)");
        static const QString kKnownLeft =
            QStringLiteral(R"(SELECT 1 FROM "outbox_commands" WHERE "sequence" IN (SELECT "value" FROM json_each(?)))"
                           R"( AND "space_id" = ? AND "memo_id" = ? AND "status" IN (?, ?, ?) LIMIT 1;)");
        static const QString kSynced =
            QStringLiteral(R"(UPDATE "local_memos" SET "sync_state" = 'synced' WHERE "id" = ?;)");
        // Deleted before both checks, since the command's own row could lie after lookup.readUpTo
        // and would then count as left.
        connection.execute(kDelete, sqlArguments(command.id));
        bool left = false;
        if (!lookup.otherSequences.empty()) {
            // The known sequences are matched against status again, because a command may have
            // been finished or dead-lettered since the caller read it.
            SqlArguments arguments =
                sqlArguments(sequencesJson(lookup.otherSequences), command.spaceId, command.memoId);
            for (const SqlValue& status : unfinishedStatuses())
                arguments.push_back(status);
            connection.query(kKnownLeft, arguments, [&](const SqliteRow&) {
                left = true;
                return false;
            });
        }
        // Runs even when a known command is already left, because its result is also the return
        // value.
        QueuedCommands later = queuedAfter(connection, command.spaceId, lookup.readUpTo);
        left = left || std::any_of(later.commands.begin(), later.commands.end(),
                                   [&](const QueuedCommandKey& queued) { return queued.memoId == command.memoId; });
        if (!left)
            connection.execute(kSynced, sqlArguments(command.memoId));
        return later;
    };
    return transactionOnWorker(std::move(record));
}

// Records a failed attempt that may be repeated. The new counts come from the command passed in,
// not from the stored row, so an outdated copy would write outdated counts. The memo's sync_state
// is not touched.
QCoro::Task<> AppDatabase::markCommandRetry(OutboxCommand command, CommandRetry retry)
{
    OutboxCommandsCompanion row;
    row.status = retry.pause ? kPaused : kPending;
    row.attemptCount = command.attemptCount + 1;
    row.totalAttemptCount = command.totalAttemptCount + 1;
    // A paused command has no next attempt time; it waits for resumePaused() instead of a clock.
    row.nextAttemptAt =
        retry.pause ? OptionalDateTime() : OptionalDateTime(notBeforeInWholeSeconds(retry.nextAttemptAt));
    row.lastErrorCode = retry.code;
    row.lastErrorMessage = retry.message;
    co_await m_outbox.update(*this, std::move(row), SqlFilter::equals("id", command.id));
}

// Ends a command for good along with the unfinished commands queued behind it for the same memo,
// since they may build on a change that never arrived. If a memo has commands 5, 7 and 9 and 7
// fails, 7 keeps its own error, 9 is marked as blocked by 7, and 5 is left alone.
QCoro::Task<> AppDatabase::deadLetterCommandAndTail(OutboxCommand command, CommandDeadLetter deadLetter)
{
    return transaction([this, command = std::move(command),
                        deadLetter = std::move(deadLetter)](DatabaseTransaction& tx) -> QCoro::Task<> {
        OutboxCommandsCompanion own;
        own.status = kDeadLetter;
        own.totalAttemptCount = command.totalAttemptCount + 1;
        own.lastErrorCode = deadLetter.code;
        own.lastErrorMessage = deadLetter.message;
        own.failedAt = OptionalDateTime(deadLetter.failedAt);
        co_await m_outbox.update(tx, std::move(own), SqlFilter::equals("id", command.id));

        // The attempt counts of the tail stay as they are, because this failure was not an attempt
        // at sending those commands.
        OutboxCommandsCompanion tail;
        tail.status = kDeadLetter;
        tail.lastErrorCode = std::optional<QString>(QStringLiteral("blocked_by_previous_failure"));
        tail.lastErrorMessage =
            std::optional<QString>(QStringLiteral("Blocked by permanently failed command ") + command.id);
        tail.blockedByCommandId = std::optional<QString>(command.id);
        tail.failedAt = OptionalDateTime(deadLetter.failedAt);
        // The status condition keeps rows that are already dead letters out of the update, so
        // their original error and failure time survive.
        co_await m_outbox.update(tx, std::move(tail),
                                 SqlFilter::equals("space_id", command.spaceId) &&
                                     SqlFilter::equals("memo_id", command.memoId) &&
                                     SqlFilter::greaterThan("sequence", command.sequence) &&
                                     SqlFilter::isIn("status", unfinishedStatuses()));

        LocalMemosCompanion failed;
        failed.syncState = QStringLiteral("failed");
        co_await m_localMemos.update(tx, failed, SqlFilter::equals("id", command.memoId));
    });
}

// Makes a space's paused commands ready again with a fresh attemptCount and no waiting time.
// totalAttemptCount is left out on purpose of this row, so the count over the command's whole life
// goes on.
QCoro::Task<std::int64_t> AppDatabase::resumePaused(QString spaceId)
{
    OutboxCommandsCompanion row;
    row.status = kPending;
    row.attemptCount = std::int64_t{0};
    row.nextAttemptAt = OptionalDateTime();
    co_return co_await m_outbox.update(*this, std::move(row),
                                       SqlFilter::equals("space_id", spaceId) && SqlFilter::equals("status", kPaused));
}

QCoro::Task<std::int64_t> AppDatabase::deadLetterCount(QString spaceId)
{
    const auto counts = co_await select(
        QStringLiteral("SELECT COUNT(\"id\") FROM \"outbox_commands\" WHERE \"space_id\" = ? AND \"status\" = ?;"),
        sqlArguments(spaceId, kDeadLetter), [](const SqliteRow& row) { return row.optionalInteger(0); });
    // COUNT without grouping gives exactly one row, 0 included; the fallbacks only keep the types
    // satisfied.
    co_return counts.empty() ? 0 : counts.front().value_or(0);
}

// Everything other than synced counts, so memos whose command failed for good are included. The
// executor is a parameter so that a caller inside a transaction reads through that same
// transaction.
QCoro::Task<QSet<QString>> AppDatabase::unsyncedMemoIds(DatabaseExecutor& executor, QString spaceId)
{
    const auto ids = co_await executor.select(
        QStringLiteral("SELECT \"id\" FROM \"local_memos\" WHERE \"space_id\" = ? AND \"sync_state\" <> ?;"),
        sqlArguments(spaceId, QStringLiteral("synced")), [](const SqliteRow& row) { return row.text(0); });
    co_return QSet<QString>(ids.begin(), ids.end());
}

// Space and resource type together identify a cursor, so at most one row is expected; none means
// that no cursor has been saved for the pair.
QCoro::Task<std::optional<SyncCursor>> AppDatabase::syncCursor(DatabaseExecutor& executor, SyncCursorKey key)
{
    return m_cursors.singleOrNone(executor, SqlFilter::equals("space_id", key.spaceId) &&
                                                SqlFilter::equals("resource_type", key.resourceType));
}

QCoro::Task<> AppDatabase::saveSyncCursor(DatabaseExecutor& executor, SyncCursor cursor)
{
    // The row is built from the cursor before the function returns, so the task does not refer
    // back to the parameter. An existing cursor for the same key is overwritten.
    return discardResult(m_cursors.insertOnConflictUpdate(executor, cursorRow(cursor)));
}

// For code that already runs on the worker with a connection in hand: the write happens at once
// and belongs to whatever transaction is open on it.
void AppDatabase::saveSyncCursor(SqliteConnection& connection, const SyncCursor& cursor) const
{
    m_cursors.insertOnConflictUpdate(connection, cursorRow(cursor));
}

// The SQL is built once and reused for each reading of the watch. Rows come by sort_order from
// high to low, with the newer created_at first where two are equal.
std::unique_ptr<DatabaseWatch<LocalMemoList>>
AppDatabase::watchMemos(QString spaceId, DatabaseWatch<LocalMemoList>::DataHandler onData,
                        DatabaseWatch<LocalMemoList>::ErrorHandler onError)
{
    SqlArguments arguments;
    QString sql =
        m_localMemos.selectText(SqlFilter::equals("space_id", spaceId),
                                {SqlOrder{"sort_order", true}, SqlOrder{"created_at", true}}, std::nullopt, arguments);
    // Captures the text and arguments but not this, because the query runs on the worker. Going
    // through readableMemos() keeps one damaged row from failing the watch.
    DatabaseWatch<LocalMemoList>::WorkerQuery query = [sql = std::move(sql),
                                                       arguments = std::move(arguments)](SqliteConnection& connection) {
        return readableMemos(connection, sql, arguments);
    };
    return std::make_unique<DatabaseWatch<LocalMemoList>>(*this, QSet<QString>{QStringLiteral("local_memos")},
                                                          std::move(query), std::move(onData), std::move(onError));
}

std::unique_ptr<DatabaseWatch<LocalMemoReceiptList>>
AppDatabase::watchReceipts(ReceiptScope scope, DatabaseWatch<LocalMemoReceiptList>::DataHandler onData,
                           DatabaseWatch<LocalMemoReceiptList>::ErrorHandler onError)
{
    DatabaseWatch<LocalMemoReceiptList>::WorkerQuery query = m_receipts.workerSelect(
        SqlFilter::equals("space_id", scope.spaceId) && SqlFilter::equals("user_id", scope.userId));
    // The watch is tied to the table's name, while the filter in the query limits what is
    // delivered to one user's receipts in one space.
    return std::make_unique<DatabaseWatch<LocalMemoReceiptList>>(
        *this, QSet<QString>{QStringLiteral("local_memo_receipts")}, std::move(query), std::move(onData),
        std::move(onError));
}

// Removes the space's rows from all four tables in one transaction, so a failure cannot leave
// commands without their memos or a cursor that claims rows already deleted. Commands not yet sent
// are lost with the rest.
QCoro::Task<> AppDatabase::clearSpace(QString spaceId)
{
    return transaction([this, spaceId = std::move(spaceId)](DatabaseTransaction& tx) -> QCoro::Task<> {
        const SqlFilter space = SqlFilter::equals("space_id", spaceId);
        co_await m_outbox.remove(tx, space);
        co_await m_receipts.remove(tx, space);
        co_await m_cursors.remove(tx, space);
        co_await m_localMemos.remove(tx, space);
    });
}

// The same for every space: remove() without a filter empties the table, while the file and its
// schema stay.
QCoro::Task<> AppDatabase::clearAllLocalData()
{
    return transaction([this](DatabaseTransaction& tx) -> QCoro::Task<> {
        co_await m_outbox.remove(tx);
        co_await m_receipts.remove(tx);
        co_await m_cursors.remove(tx);
        co_await m_localMemos.remove(tx);
    });
}

}  // namespace orsel
