/*
 * Makes one SQLite write fail in the middle of each memo change and checks that the change leaves
 * neither altered rows nor deleted files behind. cases() maps a name to a trigger and the call it
 * hits; the data slot lists the names, and the test slot looks the case up again by its name.
 * Within a run the order matters: fill the fixture, take a snapshot, install the trigger, then run
 * the change and compare.
 */
#include "core/database/database_error.h"
#include "local_memo_fixture.h"

#include <QFile>
#include <QTest>

#include <functional>
#include <map>

using namespace orsel;
using namespace orsel::test;

namespace {

const DateTime kAt = DateTime::utc(2026, 3, 7, 9, 5, 1, 250);
const QString kMemo = QStringLiteral("m");

struct Case {
    // Which write fails inside SQLite: kind, table and condition of the injected trigger.
    QString kind;
    QString table;
    // SQL over NEW, the row being written; left empty where the first matching write is to fail.
    QString condition;
    // Called only after the trigger is in place, so the change cannot start too early.
    std::function<QCoro::Task<>(LocalMemoFixture&)> change;
};

RemoteMemoRow remoteRow(const QString& id, const QString& stagedPath = {})
{
    // No updatedAt is set. A synced row accepts such a version, so the merge gets as far as
    // writing.
    RemoteMemoRow row{.id = id, .spaceId = kSpace, .authorId = kPartner, .content = QStringLiteral("서버 ") + id};
    // stagedPath works as a flag; its text goes nowhere. Photo p comes without a local path and so
    // replaces the stored p that points to the staged file, which a completed merge would delete.
    if (!stagedPath.isEmpty())
        row.attachments = {Json::parse(R"({"id":"p","storage_path":"space-1/m/p.jpg"})")};
    return row;
}

// A catch-up page of three rows with the cursor after it.
QCoro::Task<> mergeThreeRows(LocalMemoFixture& fixture)
{
    // The cursor names n2, the last row of the page, and has to be stored or undone together with
    // the rows.
    return fixture.source().mergeRemoteMemos(
        {.fetchedAt = kAt,
         .memos = {remoteRow(kMemo, QStringLiteral("staged")), remoteRow(QStringLiteral("n1")),
                   remoteRow(QStringLiteral("n2"))},
         .spaceId = kSpace,
         .cursor = SyncCursor{kSpace, QStringLiteral("memos"), DateTime::fromDatabaseSeconds(1'770'000'100),
                              QStringLiteral("n2")}});
}

QCoro::Task<> mergeTwoReceipts(LocalMemoFixture& fixture)
{
    // Neither memo has a receipt yet, so both receipts are plain inserts.
    return fixture.source().mergeRemoteReceipts(
        {.currentUserId = kMe,
         .receipts = {{kMemo, kSpace, kMe, kAt, kAt}, {QStringLiteral("n1"), kSpace, kMe, kAt, kAt}},
         .spaceId = kSpace,
         .cursor = SyncCursor{kSpace, QStringLiteral("memo_receipts"), DateTime::fromDatabaseSeconds(1'770'000'100),
                              QStringLiteral("n1")}});
}

const std::map<QString, Case>& cases()
{
    static const QString outbox = QStringLiteral("outbox_commands");
    static const QString insert = QStringLiteral("INSERT");
    // A std::map sorts by key, so the data rows run in name order, not as written here. Being
    // static, it keeps the references from at() valid.
    static const std::map<QString, Case> all{
        {QStringLiteral("create"),
         {insert,
          outbox,
          {},
          [](LocalMemoFixture& f) {
              return f.source().createMemo(
                  {.attachments = {{QStringLiteral("/s/a.jpg"), QStringLiteral("a.jpg"), QStringLiteral("image/jpeg")}},
                   .authorId = kMe,
                   .content = QStringLiteral("새 메모"),
                   .createdAt = kAt,
                   .spaceId = kSpace});
          }}},
        {QStringLiteral("update"),
         {insert,
          outbox,
          {},
          [](LocalMemoFixture& f) {
              return f.source().updateMemo(
                  {.content = QStringLiteral("고침"), .memoId = kMemo, .spaceId = kSpace, .updatedAt = kAt});
          }}},
        {QStringLiteral("add item"),
         {insert,
          outbox,
          {},
          [](LocalMemoFixture& f) {
              return f.source().addMemoItem({QStringLiteral("항목"), kAt, kMemo, kSpace, kMe});
          }}},
        {QStringLiteral("edit item"),
         {insert,
          outbox,
          {},
          [](LocalMemoFixture& f) {
              return f.source().updateMemoItem({QStringLiteral("새 글"), QStringLiteral("a"), kMemo, kSpace, kAt, kMe});
          }}},
        {QStringLiteral("tick last item, second command fails"),
         {insert, outbox, QStringLiteral("NEW.command_type = 'done'"),
          [](LocalMemoFixture& f) {
              // Ticking a completes the memo and queues two commands. The condition refuses just
              // the done command, so the toggle has to be undone with it.
              return f.source().toggleMemoItem({kAt, QStringLiteral("a"), kMemo, kSpace, kMe});
          }}},
        {QStringLiteral("delete item"),
         {insert,
          outbox,
          {},
          [](LocalMemoFixture& f) {
              return f.source().deleteMemoItem({kAt, QStringLiteral("a"), kMemo, kSpace, kMe});
          }}},
        {QStringLiteral("seen"),
         {insert,
          outbox,
          {},
          [](LocalMemoFixture& f) {
              // markSeen also writes a receipt, which must vanish with the refused command.
              return f.source().markSeen({kMemo, kAt, kSpace, kMe});
          }}},
        {QStringLiteral("done, row update fails"),
         {QStringLiteral("UPDATE"),
          QStringLiteral("local_memos"),
          {},
          [](LocalMemoFixture& f) {
              // Here the memo row itself is refused; the receipt and the command that markDone
              // also writes must not stay.
              return f.source().markDone({kAt, kMemo, kSpace, kMe});
          }}},
        {QStringLiteral("reopen"),
         {insert,
          outbox,
          {},
          [](LocalMemoFixture& f) {
              // m is not done, yet reopenMemo still queues a command, and that insert is what
              // fails.
              return f.source().reopenMemo({kMemo, kAt, kSpace});
          }}},
        {QStringLiteral("delete"),
         {insert,
          outbox,
          {},
          [](LocalMemoFixture& f) {
              return f.source().deleteMemo({kAt, kMemo, kSpace});
          }}},
        {QStringLiteral("reorder with renumbering"),
         {insert,
          outbox,
          {},
          [](LocalMemoFixture& f) {
              // n2 is the memo below the new place, n1 the one above. All three share 1024, so the
              // midpoint leaves no gap and rows are renumbered; the new orders must be undone too.
              return f.source().reorderMemo({QStringLiteral("n2"), QStringLiteral("n1"), kMemo, kAt, kSpace});
          }}},
        {QStringLiteral("merge, third row fails"),
         {insert, QStringLiteral("local_memos"), QStringLiteral("NEW.id = 'n2'"),
          [](LocalMemoFixture& f) { return mergeThreeRows(f); }}},
        {QStringLiteral("merge, its cursor fails"),
         {insert, QStringLiteral("sync_cursors"), {}, [](LocalMemoFixture& f) { return mergeThreeRows(f); }}},
        {QStringLiteral("receipts, second fails"),
         {insert, QStringLiteral("local_memo_receipts"), QStringLiteral("NEW.memo_id = 'n1'"),
          [](LocalMemoFixture& f) { return mergeTwoReceipts(f); }}},
        {QStringLiteral("receipts, their cursor fails"),
         {insert, QStringLiteral("sync_cursors"), {}, [](LocalMemoFixture& f) { return mergeTwoReceipts(f); }}},
    };
    return all;
}

}  // namespace

class TestDriftMemoRollback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aFailureInsideAChangeLeavesNothing_data()
    {
        QTest::addColumn<QString>("name");
        // qPrintable points into a temporary that dies with the statement; newRow copies the text.
        for (const auto& [name, change] : cases())
            QTest::newRow(qPrintable(name)) << name;
    }

    void aFailureInsideAChangeLeavesNothing()
    {
        QFETCH(QString, name);
        const Case& change = cases().at(name);
        LocalMemoFixture fixture;
        // A real file, so the last check can tell whether the change deleted it.
        const QString staged = fixture.writeFile(fixture.stagingFolder(), QStringLiteral("a.jpg"));
        LocalMemosCompanion memo = storedMemo(kMemo, 1024.0);
        // The first entry carries the memo's own id and text; a is the sole checklist entry. The
        // tick case relies on a completing the memo although entry m has no done time.
        memo.itemsJson = QString::fromUtf8(
            R"([{"id":"m","content":"메모 m","author_id":"user-partner","created_at":"2026-02-02T02:40:00.000Z","done_at":null,"done_by":null},)"
            R"({"id":"a","content":"할 일","author_id":"user-me","created_at":"2026-03-01T00:00:00.000Z","done_at":null,"done_by":null}])");
        memo.attachmentsJson =
            QStringLiteral(R"([{"id":"p","storage_path":"space-1/m/p.jpg","local_path":"%1"}])").arg(staged);
        fixture.insertMemo(memo);
        fixture.insertMemo(storedMemo(QStringLiteral("n1"), 1024.0, 1'770'000'001));
        fixture.insertMemo(storedMemo(QStringLiteral("n2"), 1024.0, 1'770'000'002));
        const QString before = fixture.snapshot();
        // This must follow the inserts: the trigger for n2 would refuse the setup row as well. As
        // n2 is already stored when the merge runs, that case needs the merge to write with an
        // INSERT that resolves conflicts.
        fixture.failWrites(change.kind, change.table, change.condition);

        // Another exception type fails this check too, so the trigger's error has to come through
        // as a DatabaseError.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(change.change(fixture)));
        QCOMPARE(fixture.snapshot(), before);
        // A rollback does not bring files back, so a replaced photo may be deleted only once the
        // merge's writes can no longer fail.
        QVERIFY(QFile::exists(staged));
    }
};

QTEST_GUILESS_MAIN(TestDriftMemoRollback)
#include "tst_drift_memo_rollback.moc"
