/*
 * Checks a memo store that turns user actions into local rows and outbox commands and shows the
 * result as a list. StoreFixture puts a real database under it, with a local source that can
 * record or fail writes and a sync that counts its calls. Tests seed rows straight into the
 * tables, call start to get the first list, run an operation and await its task. Rows, commands
 * and flush counts can be read right after that, while the list is mostly polled, because the
 * database watches answer later through the event loop. Projections are the exception: they show
 * in the list before the write is done.
 */
#include "core/database/app_database.h"
#include "await_task.h"
#include "fake_local_data_source.h"
#include "fake_store_sync.h"
#include "features/memos/data/drift_memo_local_data_source.h"
#include "features/memos/data/supabase_memo_remote_source.h"
#include "features/memos/application/memo_inbox_session.h"
#include "features/memos/data/supabase_memo_store.h"
#include "time_zone_scope.h"

#include <QDate>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace orsel;
using orsel::test::awaitTask;
using orsel::test::FakeLocalDataSource;
using orsel::test::FakeStoreSync;

namespace {

// The first user is the one the store works for and the second is the default author of inserted
// memos. The difference decides whose memos can be new.
const QString kSpace = QStringLiteral("space-1");
const QString kMe = QStringLiteral("user-me");
const QString kPartner = QStringLiteral("user-partner");
// Used for the user's own memos as long as the map of author names has no entry for the user.
const QString kMyName = QStringLiteral("나");

// The error text of a task that must fail; empty when it succeeded.
QString failureOf(QCoro::Task<> task)
{
    try {
        // The task is moved in because a coroutine task cannot be copied. A caller may therefore
        // start it earlier, look at the store while it runs, and pass it here afterwards.
        awaitTask(std::move(task));
    } catch (const std::exception& error) {
        return describeError(error);
    }
    return {};
}

// One real database with the local data source over it, the store of kSpace for
// kMe over both, and a pinned clock.
class StoreFixture final {
public:
    // Initialisation follows the order of the members, so the folder exists before the database
    // path is taken from it, and the database before the source over it.
    explicit StoreFixture(QMap<QString, QString> names = {{kPartner, QStringLiteral("지수")}})
        : m_database(AppDatabase::atPath(m_folder.filePath(QStringLiteral("memos.sqlite")))),
          m_drift(*m_database, MemoPhotoFolders{.stagingFolder = m_folder.filePath(QStringLiteral("staging")),
                                                .cacheFolder = m_folder.filePath(QStringLiteral("cache"))}),
          m_local(std::make_shared<FakeLocalDataSource>(m_drift))
    {
        // The store takes ownership of the sync, so the pointer is saved first to let tests steer
        // it. It is valid as long as the store lives.
        auto sync = std::make_unique<FakeStoreSync>();
        m_sync = sync.get();
        // The clock reads the fixture's now at each call, so the fixture must stay where it is
        // while the store lives.
        m_store = std::make_unique<SupabaseMemoStore>(SupabaseMemoStoreConfig{.authorNames = std::move(names),
                                                                              .currentUserId = kMe,
                                                                              .currentUserName = kMyName,
                                                                              .spaceId = kSpace,
                                                                              .clock = [this] { return now; }},
                                                      m_local, std::move(sync));
    }

    // The store is disposed and destroyed before the database closes, so that no watch or write
    // runs on a closed database. The folder is the first member and is therefore deleted last.
    ~StoreFixture()
    {
        m_store->dispose();
        m_store.reset();
        awaitTask(m_database->close());
    }

    SupabaseMemoStore& store() { return *m_store; }
    FakeStoreSync& sync() { return *m_sync; }
    FakeLocalDataSource& local() { return *m_local; }
    DriftMemoLocalDataSource& drift() { return m_drift; }
    AppDatabase& database() { return *m_database; }

    // Initializes the store and waits for its first list, which both watches answered.
    void start()
    {
        // Connected before initialize, so that a signal sent while it is running is not missed.
        QSignalSpy changes(m_store.get(), &MemoStore::changed);
        awaitTask(m_store->initialize());
        QTRY_VERIFY(m_store->isLoaded() && changes.size() >= 1);
    }

    void insertMemo(const QString& id, const QString& authorId = kPartner, double sortOrder = 1024.0)
    {
        // The sort order also shifts the creation time by as many seconds: order 2.0 gives a memo
        // made one second after order 1.0. The row goes straight into the table as already synced,
        // so it brings no outbox command.
        LocalMemosCompanion row{.id = id,
                                .spaceId = kSpace,
                                .authorId = authorId,
                                .content = QStringLiteral("메모 ") + id,
                                .createdAt = DateTime::fromDatabaseSeconds(1'770'000'000 + static_cast<int>(sortOrder)),
                                .sortOrder = sortOrder,
                                .syncState = QStringLiteral("synced")};
        awaitTask(m_database->localMemos().insert(*m_database, row));
    }

    // The user's receipt of the memo, seen after every memo the fixture inserts was made.
    void insertReceipt(const QString& memoId)
    {
        // This is ten million seconds after the base of insertMemo's creation times, so a memo
        // with order 2048 is still older than its receipt.
        LocalMemoReceiptsCompanion receipt{.memoId = memoId,
                                           .spaceId = kSpace,
                                           .userId = kMe,
                                           .seenAt = DateTime::fromDatabaseSeconds(1'780'000'000)};
        awaitTask(m_database->localMemoReceipts().insert(*m_database, receipt));
    }

    // Changes this one column and goes around the store, as a change from elsewhere would. The
    // store learns of it through its watch.
    void setItems(const QString& memoId, const QString& itemsJson)
    {
        LocalMemosCompanion change{.itemsJson = itemsJson};
        awaitTask(m_database->localMemos().update(*m_database, change, SqlFilter::equals("id", memoId)));
    }

    std::vector<LocalMemo> rows() { return awaitTask(m_database->localMemos().select(*m_database)); }
    std::vector<OutboxCommand> commands() { return awaitTask(m_database->outboxCommands().select(*m_database)); }
    // Lists every command in the table. Seeding writes none, so in these tests they come from the
    // store.
    QStringList commandTypes()
    {
        QStringList types;
        for (const OutboxCommand& command : commands())
            types.append(command.commandType);
        return types;
    }

    // Looks in the list as the store shows it, projections included, and gives null for an id that
    // is not there. Tests that use the result directly must know the memo is shown.
    MemoPtr shown(const QString& id) const
    {
        for (const MemoPtr& memo : m_store->memos()) {
            if (memo->id() == id)
                return memo;
        }
        return nullptr;
    }

    // 23:30 local time of 3 March.
    DateTime now = DateTime::local(2026, 3, 3, 23, 30);

private:
    // Declared first so that it is destroyed last, after everything that works on files inside it.
    QTemporaryDir m_folder;
    std::unique_ptr<AppDatabase> m_database;
    DriftMemoLocalDataSource m_drift;
    std::shared_ptr<FakeLocalDataSource> m_local;
    // Not owned: the store holds the sync and destroys it.
    FakeStoreSync* m_sync = nullptr;
    std::unique_ptr<SupabaseMemoStore> m_store;
};

using StoreCall = std::function<QCoro::Task<>(SupabaseMemoStore&)>;

// The first entry has the memo's own id and text, and the second, "i1", is the one tests toggle,
// read as items().at(1). Ticking "i1" alone completes the memo, so the entry standing for the memo
// itself does not hold it open.
const QString kItemsJson = QStringLiteral(
    R"([{"id":"m1","content":"메모 m1","author_id":"user-partner","created_at":"2026-01-01T00:00:00Z","done_at":null,"done_by":null},)"
    R"({"id":"i1","content":"우유","author_id":"user-me","created_at":"2026-01-01T00:00:00Z","done_at":null,"done_by":null}])");

}  // namespace

// Lets a std::function travel through the data columns of a test. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(StoreCall)

class TestSupabaseMemoStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void operationsWriteAndFlush_data();
    void operationsWriteAndFlush();
    void blankTextWritesNothing_data();
    void blankTextWritesNothing();
    void addMemoWithOnlyAPhotoKeepsEmptyText();
    void dueDateKeepsItsCalendarDay_data();
    void dueDateKeepsItsCalendarDay();
    void dueDateStaysThePickedDayThroughEveryStep_data();
    void dueDateStaysThePickedDayThroughEveryStep();
    void markSeenOnlyForNewMemos_data();
    void markSeenOnlyForNewMemos();
    void projectionShowsAtOnceAndLetsGoWhenReflected();
    void failedProjectedWriteRestoresStoredState_data();
    void failedProjectedWriteRestoresStoredState();
    void failingOlderWriteLeavesTheNewerProjection();
    void failedPlainWriteReachesCallerWithoutFlush();
    void authorNames();
    void onlyAChangeOfTheListNotifies();
    void firstListCarriesTheReceipts_data();
    void firstListCarriesTheReceipts();
    void doneMemosNewestFirst();
    void lifecycle();
    void initializeFailsWhenSyncFailsToStart();
    void disposeStopsRebuilds();
};

// timeKey names the payload field that must hold the time of the operation. It differs by command,
// for example "changed_at" for a toggle and "updated_at" for an item edit.
void TestSupabaseMemoStore::operationsWriteAndFlush_data()
{
    QTest::addColumn<StoreCall>("call");
    QTest::addColumn<QString>("commandType");
    QTest::addColumn<QString>("timeKey");

    // Text is padded with spaces or a line break in several rows, so the test can check that it is
    // stored trimmed.
    QTest::newRow("add memo") << StoreCall([](SupabaseMemoStore& s) {
        return s.addMemo(NewMemo{.content = QStringLiteral("  장보기 🛒\n")});
    }) << "create"
                              << "created_at";
    QTest::newRow("update memo") << StoreCall([](SupabaseMemoStore& s) {
        return s.updateMemo(MemoEdit{.memoId = QStringLiteral("m1"), .content = QStringLiteral(" 고친 글 ")});
    }) << "update"
                                 << "content_updated_at";
    QTest::newRow("add item") << StoreCall([](SupabaseMemoStore& s) {
        return s.addMemoItem(NewMemoItem{.memoId = QStringLiteral("m1"), .content = QStringLiteral(" 빵 🍞 ")});
    }) << "add_item"
                              << "created_at";
    QTest::newRow("update item") << StoreCall([](SupabaseMemoStore& s) {
        return s.updateMemoItem(MemoItemEdit{
            .memoId = QStringLiteral("m1"), .itemId = QStringLiteral("i1"), .content = QStringLiteral("두유")});
    }) << "update_item"
                                 << "updated_at";
    QTest::newRow("toggle item") << StoreCall([](SupabaseMemoStore& s) {
        return s.toggleMemoItem(MemoItemRef{.memoId = QStringLiteral("m1"), .itemId = QStringLiteral("i1")});
    }) << "toggle_item"
                                 << "changed_at";
    QTest::newRow("delete item") << StoreCall([](SupabaseMemoStore& s) {
        return s.deleteMemoItem(MemoItemRef{.memoId = QStringLiteral("m1"), .itemId = QStringLiteral("i1")});
    }) << "delete_item"
                                 << "deleted_at";
    QTest::newRow("mark seen") << StoreCall([](SupabaseMemoStore& s) { return s.markSeen(QStringLiteral("m1")); })
                               << "seen"
                               << "seen_at";
    QTest::newRow("mark done") << StoreCall([](SupabaseMemoStore& s) { return s.markDone(QStringLiteral("m1")); })
                               << "done"
                               << "done_at";
    QTest::newRow("delete memo") << StoreCall([](SupabaseMemoStore& s) { return s.deleteMemo(QStringLiteral("m1")); })
                                 << "delete"
                                 << "deleted_at";
    // Needs the second memo as its anchor, which is why the test inserts two.
    QTest::newRow("reorder") << StoreCall([](SupabaseMemoStore& s) {
        return s.reorderMemo(MemoMove{.memoId = QStringLiteral("m1"), .afterMemoId = QStringLiteral("m2")});
    }) << "reorder"
                             << "reordered_at";
}

void TestSupabaseMemoStore::operationsWriteAndFlush()
{
    QFETCH(StoreCall, call);
    QFETCH(QString, commandType);
    QFETCH(QString, timeKey);

    StoreFixture fixture;
    fixture.insertMemo(QStringLiteral("m1"));
    fixture.insertMemo(QStringLiteral("m2"), kPartner, 2048.0);
    fixture.setItems(QStringLiteral("m1"), kItemsJson);
    fixture.start();
    // Created after the first list has arrived, so the signals it counts belong to the operation.
    QSignalSpy changes(&fixture.store(), &MemoStore::changed);

    awaitTask(call(fixture.store()));

    // Ticking the last open item also completes the memo, in a command of its own.
    QCOMPARE(fixture.commandTypes().value(0), commandType);
    // One operation flushes once, even when it wrote two commands, as the toggle does.
    QCOMPARE(fixture.sync().flushCount(), 1);
    // Every operation time goes down in UTC.
    const Json payload = *parseJson(fixture.commands().front().payloadJson);
    // The fixture's clock gives local time, so a payload written without conversion would differ
    // wherever the zone is not UTC.
    QCOMPARE(jsonString(payload, timeKey.toLatin1().constData()), fixture.now.toUtc().toIsoText());
    // The rows are already written at this point, but the signal may come with a later watch
    // answer.
    QTRY_VERIFY(!changes.isEmpty());
    for (const LocalMemo& row : fixture.rows())
        QVERIFY2(!row.content.startsWith(u' ') && !row.content.endsWith(u' '), qPrintable(row.content));
}

void TestSupabaseMemoStore::blankTextWritesNothing_data()
{
    QTest::addColumn<StoreCall>("call");

    // Four kinds of blank text times four operations. The last one is the ideographic space, which
    // counts as blank like the ASCII ones.
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral("\n\t "), QStringLiteral("\u3000")}) {
        const QByteArray name = QByteArray::number(blank.size());
        // The text is captured by value, because the call runs long after this loop has ended.
        QTest::addRow("add memo %s", name.constData())
            << StoreCall([blank](SupabaseMemoStore& s) { return s.addMemo(NewMemo{.content = blank}); });
        QTest::addRow("update memo %s", name.constData()) << StoreCall([blank](SupabaseMemoStore& s) {
            return s.updateMemo(MemoEdit{.memoId = QStringLiteral("m1"), .content = blank});
        });
        QTest::addRow("add item %s", name.constData()) << StoreCall([blank](SupabaseMemoStore& s) {
            return s.addMemoItem(NewMemoItem{.memoId = QStringLiteral("m1"), .content = blank});
        });
        QTest::addRow("update item %s", name.constData()) << StoreCall([blank](SupabaseMemoStore& s) {
            return s.updateMemoItem(
                MemoItemEdit{.memoId = QStringLiteral("m1"), .itemId = QStringLiteral("i1"), .content = blank});
        });
    }
}

void TestSupabaseMemoStore::blankTextWritesNothing()
{
    QFETCH(StoreCall, call);

    StoreFixture fixture;
    fixture.insertMemo(QStringLiteral("m1"));
    fixture.setItems(QStringLiteral("m1"), kItemsJson);
    fixture.start();
    // Whole rows are compared afterwards, so even a changed timestamp or item would be noticed.
    const std::vector<LocalMemo> before = fixture.rows();

    awaitTask(call(fixture.store()));

    // The store must return before it reaches the local source. An untouched table alone would not
    // show that, since a write could leave the rows as they were.
    QVERIFY(fixture.local().writes().isEmpty());
    QVERIFY(fixture.commands().empty());
    QCOMPARE(fixture.rows(), before);
    QCOMPARE(fixture.sync().flushCount(), 0);
}

// Blank text is turned away only when nothing else is given. With a photo the memo is stored, and
// its spaces become an empty text.
void TestSupabaseMemoStore::addMemoWithOnlyAPhotoKeepsEmptyText()
{
    StoreFixture fixture;
    fixture.start();
    const MemoAttachmentDraft photo{.localPath = QStringLiteral("/tmp/사진.jpg"),
                                    .fileName = QStringLiteral("사진.jpg"),
                                    .contentType = QStringLiteral("image/jpeg")};
    awaitTask(fixture.store().addMemo(NewMemo{.content = QStringLiteral("  "), .attachments = {photo}}));

    const std::vector<LocalMemo> rows = fixture.rows();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows.front().content, QString());
    QCOMPARE(rows.front().authorId, kMe);
    QCOMPARE(fixture.sync().flushCount(), 1);
    // The database was checked directly above, but the list follows once the watch has answered.
    QTRY_COMPARE(fixture.store().memos().size(), 1);
    QCOMPARE(fixture.store().memos().first()->attachments().size(), 1);
    QCOMPARE(fixture.store().memos().first()->authorName(), kMyName);
}

// The picked times sit near midnight, where a plain conversion to UTC changes the date. 00:10 in
// Seoul on 3 March is 15:10 UTC on 2 March, and 23:30 in Los Angeles is 07:30 UTC on 4 March.
void TestSupabaseMemoStore::dueDateKeepsItsCalendarDay_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");

    QTest::newRow("late evening in Seoul") << QByteArray("Asia/Seoul") << 23 << 30;
    QTest::newRow("just after midnight in Seoul") << QByteArray("Asia/Seoul") << 0 << 10;
    QTest::newRow("late evening west of UTC") << QByteArray("America/Los_Angeles") << 23 << 30;
}

void TestSupabaseMemoStore::dueDateKeepsItsCalendarDay()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, hour);
    QFETCH(int, minute);

    // Must come before the fixture, whose clock value is a local time worked out during
    // construction.
    const orsel::test::TimeZoneScope scope(zone.constData());
    StoreFixture fixture;
    fixture.start();
    // A reminder is a moment, not a day, so it must keep its exact instant while the due date
    // gives up its time of day.
    const DateTime remindAt = DateTime::local(2026, 3, 3, 21, 0);
    awaitTask(fixture.store().addMemo(NewMemo{
        .content = QStringLiteral("병원"), .dueOn = DateTime::local(2026, 3, 3, hour, minute), .remindAt = remindAt}));

    const LocalMemo row = fixture.rows().front();
    // The due date is stored as midnight UTC of the picked day: the local 3 March at 23:30 becomes
    // 3 March 00:00 UTC in every zone tested.
    QCOMPARE(row.dueOn->toDatabaseSeconds(), DateTime::utc(2026, 3, 3).toDatabaseSeconds());
    QCOMPARE(row.remindAt->toDatabaseSeconds(), remindAt.toDatabaseSeconds());
    const Json payload = *parseJson(fixture.commands().front().payloadJson);
    QCOMPARE(jsonString(payload, "due_on"), QStringLiteral("2026-03-03"));
    QCOMPARE(jsonString(payload, "remind_at"), remindAt.toUtc().toIsoText());
    QCOMPARE(SupabaseMemoStore::normalizeDueOn(DateTime::local(2026, 3, 3, hour, minute)), DateTime::utc(2026, 3, 3));
    // No due date stays no due date and does not turn into a default day.
    QCOMPARE(SupabaseMemoStore::normalizeDueOn(std::nullopt), OptionalDateTime());
}

// The zones are chosen so that the local midnight of the day is far from midnight UTC or does not
// exist. In Kiritimati, midnight on 31 December is 10:00 UTC on 30 December.
void TestSupabaseMemoStore::dueDateStaysThePickedDayThroughEveryStep_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("day");

    QTest::newRow("Seoul") << QByteArray("Asia/Seoul") << QDate(2026, 3, 3);
    QTest::newRow("Los Angeles") << QByteArray("America/Los_Angeles") << QDate(2026, 3, 3);
    QTest::newRow("UTC") << QByteArray("UTC") << QDate(2026, 3, 3);
    QTest::newRow("Kiritimati, fourteen hours east") << QByteArray("Pacific/Kiritimati") << QDate(2026, 12, 31);
    QTest::newRow("Los Angeles, the day the clocks go forward")
        << QByteArray("America/Los_Angeles") << QDate(2026, 3, 8);
    // The clock jumps from midnight to one o'clock here, so asking for the local midnight asks for
    // a time that is skipped.
    QTest::newRow("Santiago, a day without midnight") << QByteArray("America/Santiago") << QDate(2026, 9, 6);
    QTest::newRow("Santiago, a day whose last hour repeats") << QByteArray("America/Santiago") << QDate(2026, 4, 4);
}

// Follows one day through a new memo, two edits that feed the shown date back in, and a memo
// merged from the server. An error that shifts the date by a day in any of these would show up.
void TestSupabaseMemoStore::dueDateStaysThePickedDayThroughEveryStep()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, day);
    const orsel::test::TimeZoneScope scope(zone.constData());
    StoreFixture fixture;
    fixture.start();
    const QString dayText = day.toString(Qt::ISODate);
    // Compares year, month and day as the user would read them, not instants. A missing memo or
    // date gives false, so a lost due date fails as well.
    const auto showsTheDay = [&](const MemoPtr& memo) {
        return memo && memo->dueOn() && memo->dueOn()->year() == day.year() && memo->dueOn()->month() == day.month() &&
               memo->dueOn()->day() == day.day();
    };

    // The date sheet hands over the local midnight of the picked day.
    awaitTask(fixture.store().addMemo(
        NewMemo{.content = QStringLiteral("병원 🏥"), .dueOn = DateTime::local(day.year(), day.month(), day.day())}));
    QTRY_COMPARE(fixture.store().memos().size(), 1);
    // The store makes up the id of a new memo, so it has to be read from the list.
    const QString memoId = fixture.store().memos().first()->id();
    QVERIFY(showsTheDay(fixture.shown(memoId)));

    // Each edit hands the shown date back; the day never moves.
    for (const QString& text : {QStringLiteral("병원 예약"), QStringLiteral("병원 예약 확인")}) {
        // The second round matters: its input comes out of the first edit, so a small shift in
        // each round would add up.
        awaitTask(fixture.store().updateMemo(
            MemoEdit{.memoId = memoId, .content = text, .dueOn = fixture.shown(memoId)->dueOn()}));
        // Waits until the edited text shows, so that the next check and the next round read the
        // new record and not the old one.
        QTRY_COMPARE(fixture.shown(memoId)->content(), text);
        QVERIFY(showsTheDay(fixture.shown(memoId)));
    }
    // One create and two updates, and all three must name the same day in their payload.
    QCOMPARE(fixture.commands().size(), std::size_t{3});
    for (const OutboxCommand& command : fixture.commands())
        QCOMPARE(jsonString(*parseJson(command.payloadJson), "due_on"), std::optional(dayText));

    // Another member's memo names the day in the payload's date text.
    const RemoteMemoRow remote =
        SupabaseMemoRemoteDataSource::decodeMemoRow(Json{{"id", "remote"},
                                                         {"space_id", kSpace.toStdString()},
                                                         {"author_id", kPartner.toStdString()},
                                                         {"content", "서버 메모"},
                                                         {"due_on", dayText.toStdString()},
                                                         {"updated_at", "2026-03-01T00:00:00Z"}});
    // Merged below the store, as a sync would do it, so the memo reaches the list through the
    // watch alone.
    awaitTask(
        fixture.drift().mergeRemoteMemos({.fetchedAt = DateTime::nowUtc(), .memos = {remote}, .spaceId = kSpace}));
    QTRY_VERIFY(fixture.shown(QStringLiteral("remote")));
    QVERIFY(showsTheDay(fixture.shown(QStringLiteral("remote"))));
    // Local and merged rows alike must hold midnight UTC of the day.
    for (const LocalMemo& row : fixture.rows())
        QCOMPARE(row.dueOn->toUtc(), DateTime::utc(day.year(), day.month(), day.day()));
}

// The last two ids are not in the list. They must be passed over quietly, without a write or an
// error.
void TestSupabaseMemoStore::markSeenOnlyForNewMemos_data()
{
    QTest::addColumn<QString>("memoId");
    QTest::addColumn<bool>("writes");

    QTest::newRow("new memo of the partner") << "new" << true;
    QTest::newRow("already seen") << "seen" << false;
    QTest::newRow("done") << "done" << false;
    QTest::newRow("own memo") << "own" << false;
    QTest::newRow("not in the list") << "missing" << false;
    QTest::newRow("empty id") << "" << false;
}

void TestSupabaseMemoStore::markSeenOnlyForNewMemos()
{
    QFETCH(QString, memoId);
    QFETCH(bool, writes);

    StoreFixture fixture;
    // Takes the default order of 1024, so it was created after the other three.
    fixture.insertMemo(QStringLiteral("new"));
    fixture.insertMemo(QStringLiteral("seen"), kPartner, 2.0);
    fixture.insertMemo(QStringLiteral("done"), kPartner, 3.0);
    fixture.insertMemo(QStringLiteral("own"), kMe, 4.0);
    // The receipt is what makes this memo seen. Its row is otherwise like the new one.
    fixture.insertReceipt(QStringLiteral("seen"));
    LocalMemosCompanion done{.doneAt = std::optional(DateTime::fromDatabaseSeconds(1'780'000'000)),
                             .doneBy = std::optional(kPartner)};
    awaitTask(fixture.database().localMemos().update(fixture.database(), done,
                                                     SqlFilter::equals("id", QStringLiteral("done"))));
    fixture.start();
    // All four must be listed before the call, because markSeen decides by what the store knows of
    // the memo.
    QTRY_COMPARE(fixture.store().memos().size(), 4);

    awaitTask(fixture.store().markSeen(memoId));

    QCOMPARE(fixture.commandTypes(), writes ? QStringList{"seen"} : QStringList{});
    QCOMPARE(fixture.sync().flushCount(), writes ? 1 : 0);
    // The state changes once the new receipt has come back through the watch, so it is waited for.
    if (writes)
        QTRY_COMPARE(fixture.shown(memoId)->stateFor(kMe), MemoViewState::seen);
}

// A toggle is laid over the stored rows as a projection right away, and is dropped when the rows
// say the same. Both halves are checked: the early display, and that nothing stays behind to cover
// later changes.
void TestSupabaseMemoStore::projectionShowsAtOnceAndLetsGoWhenReflected()
{
    StoreFixture fixture;
    fixture.insertMemo(QStringLiteral("m1"));
    fixture.setItems(QStringLiteral("m1"), kItemsJson);
    fixture.start();
    QVERIFY(!fixture.shown(QStringLiteral("m1"))->items().at(1).isDone());
    QSignalSpy changes(&fixture.store(), &MemoStore::changed);

    // The task has started but is not awaited yet. What the store shows now can come only from the
    // part that runs before the first suspension.
    QCoro::Task<> toggle =
        fixture.store().toggleMemoItem(MemoItemRef{.memoId = QStringLiteral("m1"), .itemId = QStringLiteral("i1")});
    // Shown before the write has reached the database.
    QCOMPARE(changes.size(), 1);
    QVERIFY(fixture.shown(QStringLiteral("m1"))->items().at(1).isDone());
    awaitTask(std::move(toggle));
    // The second signal comes when the stored rows catch up. The item must stay ticked throughout
    // and not flicker back.
    QTRY_VERIFY(changes.size() >= 2);
    QVERIFY(fixture.shown(QStringLiteral("m1"))->items().at(1).isDone());

    // The rows agreed, so the projection is gone: a later change of the rows
    // shows as it is.
    fixture.setItems(QStringLiteral("m1"), kItemsJson);
    // Were the projection still there, it would keep the item ticked over the rows that are open
    // again.
    QTRY_VERIFY(!fixture.shown(QStringLiteral("m1"))->items().at(1).isDone());
}

void TestSupabaseMemoStore::failedProjectedWriteRestoresStoredState_data()
{
    QTest::addColumn<StoreCall>("call");

    QTest::newRow("toggle") << StoreCall([](SupabaseMemoStore& s) {
        return s.toggleMemoItem(MemoItemRef{.memoId = QStringLiteral("m1"), .itemId = QStringLiteral("i1")});
    });
    QTest::newRow("done") << StoreCall([](SupabaseMemoStore& s) { return s.markDone(QStringLiteral("m1")); });
}

void TestSupabaseMemoStore::failedProjectedWriteRestoresStoredState()
{
    QFETCH(StoreCall, call);

    StoreFixture fixture;
    fixture.insertMemo(QStringLiteral("m1"));
    fixture.setItems(QStringLiteral("m1"), kItemsJson);
    fixture.start();
    // Kept to compare the activity time later, since a projection may change that as well as the
    // done marks.
    const MemoPtr stored = fixture.shown(QStringLiteral("m1"));
    fixture.local().failWrites(QStringLiteral("디스크가 가득 찼습니다"));

    // The projection is put up before the write fails, so for this moment the memo looks done. The
    // toggle completes it too, as it ticks the last open item.
    QCoro::Task<> write = call(fixture.store());
    QVERIFY(fixture.shown(QStringLiteral("m1"))->isDone());
    QCOMPARE(failureOf(std::move(write)), QStringLiteral("디스크가 가득 찼습니다"));

    const MemoPtr shown = fixture.shown(QStringLiteral("m1"));
    QVERIFY(!shown->isDone());
    QVERIFY(!shown->items().at(1).isDone());
    // Taking back the done mark is not enough: a leftover activity time could still change how the
    // memo is treated.
    QCOMPARE(shown->fields().activityAt, stored->activityAt());
    // A failed write leaves nothing to send, so neither a flush nor a command may follow.
    QCOMPARE(fixture.sync().flushCount(), 0);
    QVERIFY(fixture.commands().empty());
}

// Two toggles of the same item overlap, and the older one fails first. Its rollback must not take
// down the projection of the newer one, and once both have failed the stored state must show with
// nothing left over it.
void TestSupabaseMemoStore::failingOlderWriteLeavesTheNewerProjection()
{
    StoreFixture fixture;
    fixture.insertMemo(QStringLiteral("m1"));
    fixture.setItems(QStringLiteral("m1"), kItemsJson);
    fixture.start();
    const MemoPtr before = fixture.shown(QStringLiteral("m1"));
    const MemoItemRef item{.memoId = QStringLiteral("m1"), .itemId = QStringLiteral("i1")};

    // The setting applies to writes begun after it, so the first toggle fails after 1 millisecond
    // and the second after 300. That keeps the second in progress while the first is rolled back.
    fixture.local().failWrites(QStringLiteral("먼저 실패"), std::chrono::milliseconds(1));
    QCoro::Task<> toggle = fixture.store().toggleMemoItem(item);
    fixture.local().failWrites(QStringLiteral("나중 실패"), std::chrono::milliseconds(300));
    // Toggled back while the first write still runs: the newer projection is what shows.
    QCoro::Task<> toggleBack = fixture.store().toggleMemoItem(item);
    // The item was open, was ticked by the first call and is open again through the second, so it
    // looks like the stored state but is still a projection.
    const MemoPtr newer = fixture.shown(QStringLiteral("m1"));
    QVERIFY(!newer->items().at(1).isDone());

    QCOMPARE(failureOf(std::move(toggle)), QStringLiteral("먼저 실패"));
    // Compares the record itself, not its values: the newer projection has to be the very same
    // object after the older failure.
    QCOMPARE(fixture.shown(QStringLiteral("m1")), newer);

    QCOMPARE(failureOf(std::move(toggleBack)), QStringLiteral("나중 실패"));
    // The stored state shows again, whichever record carries it.
    const MemoPtr stored = fixture.shown(QStringLiteral("m1"));
    // Values are compared here, because the store may build a new record when it returns to the
    // stored state.
    QVERIFY(stored->holdsSameValues(*before));
    QVERIFY(!stored->isDone());
    QVERIFY(!stored->items().at(1).isDone());
    QCOMPARE(fixture.sync().flushCount(), 0);
    // No projection is left over it: a later stored change shows as it was stored.
    QString doneItems = kItemsJson;
    // The last match belongs to "i1", the second item. The replaced text, "done_at":null, is 14
    // characters long: nine for the quoted key, one colon and four for null.
    doneItems.replace(doneItems.lastIndexOf(QStringLiteral(R"("done_at":null)")), 14,
                      QStringLiteral(R"("done_at":"2026-01-02T00:00:00Z")"));
    fixture.setItems(QStringLiteral("m1"), doneItems);
    QTRY_VERIFY(fixture.shown(QStringLiteral("m1"))->items().at(1).isDone());
}

void TestSupabaseMemoStore::failedPlainWriteReachesCallerWithoutFlush()
{
    StoreFixture fixture;
    fixture.start();
    fixture.local().failWrites(QStringLiteral("쓰기 실패 😵"));
    QCOMPARE(failureOf(fixture.store().addMemo(NewMemo{.content = QStringLiteral("메모")})),
             QStringLiteral("쓰기 실패 😵"));
    // Unlike markSeen, reopen does not stop at an id missing from the list: the call gets as far
    // as the local source, whose armed error comes back.
    QCOMPARE(failureOf(fixture.store().reopen(QStringLiteral("absent"))), QStringLiteral("쓰기 실패 😵"));
    QCOMPARE(fixture.sync().flushCount(), 0);
    QVERIFY(fixture.rows().empty());
}

// A name comes from the map first, then from the configured own name for the user's memos, and
// from a fixed text when the author is in neither.
void TestSupabaseMemoStore::authorNames()
{
    StoreFixture fixture({{kPartner, QStringLiteral("지수")}});
    fixture.insertMemo(QStringLiteral("partner"));
    fixture.insertMemo(QStringLiteral("mine"), kMe, 2.0);
    fixture.insertMemo(QStringLiteral("former"), QStringLiteral("user-gone"), 3.0);
    fixture.start();
    QTRY_COMPARE(fixture.store().memos().size(), 3);
    QCOMPARE(fixture.shown(QStringLiteral("partner"))->authorName(), QStringLiteral("지수"));
    QCOMPARE(fixture.shown(QStringLiteral("mine"))->authorName(), kMyName);
    QCOMPARE(fixture.shown(QStringLiteral("former"))->authorName(), QStringLiteral("탈퇴한 사용자"));

    QSignalSpy changes(&fixture.store(), &MemoStore::changed);
    const QList<MemoPtr> before = fixture.store().memos();
    // The same names again must be recognised as no change, so listeners are not called and the
    // list keeps its records.
    fixture.store().updateAuthorNames({{kPartner, QStringLiteral("지수")}});
    QCOMPARE(changes.size(), 0);
    QCOMPARE(fixture.store().memos(), before);

    // Two names change in one call and give one signal. The entry for the user now takes
    // precedence over the configured own name.
    fixture.store().updateAuthorNames({{kPartner, QStringLiteral("지수 🌷")}, {kMe, QStringLiteral("민준")}});
    QCOMPARE(changes.size(), 1);
    QCOMPARE(fixture.shown(QStringLiteral("partner"))->authorName(), QStringLiteral("지수 🌷"));
    QCOMPARE(fixture.shown(QStringLiteral("mine"))->authorName(), QStringLiteral("민준"));
}

void TestSupabaseMemoStore::onlyAChangeOfTheListNotifies()
{
    StoreFixture fixture;
    fixture.insertMemo(QStringLiteral("m1"));
    fixture.insertMemo(QStringLiteral("m2"), kPartner, 2048.0);
    fixture.setItems(QStringLiteral("m1"), kItemsJson);
    fixture.start();
    // The records are kept to tell a reused memo from a rebuilt one, which equal values alone
    // would not show.
    const MemoPtr first = fixture.shown(QStringLiteral("m1"));
    const MemoPtr second = fixture.shown(QStringLiteral("m2"));
    QSignalSpy changes(&fixture.store(), &MemoStore::changed);

    // A write that leaves every memo as it was, then one that edits m2: the watch answers both in
    // order, and only the edit is news. m1 keeps its record through both.
    fixture.setItems(QStringLiteral("m1"), kItemsJson);
    fixture.setItems(QStringLiteral("m2"), kItemsJson);
    // The answers come in order, so once this edit shows, the write without effect has been dealt
    // with too and the signal count is final.
    QTRY_VERIFY(fixture.shown(QStringLiteral("m2"))->hasItems());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(fixture.shown(QStringLiteral("m1")), first);
    // The edited memo gets a new record, so code that compares records can tell which memo
    // changed.
    QVERIFY(fixture.shown(QStringLiteral("m2")) != second);
}

// unread lists the memos expected to look new, in sorted order. When the receipts cannot be read,
// the memo already read is among them.
void TestSupabaseMemoStore::firstListCarriesTheReceipts_data()
{
    QTest::addColumn<bool>("receiptReadFails");
    QTest::addColumn<QStringList>("unread");
    QTest::newRow("receipts read") << false << QStringList{QStringLiteral("unread")};
    // A receipt query that fails does not hide the memos; they show without their receipts.
    QTest::newRow("receipt read fails") << true << QStringList{QStringLiteral("read"), QStringLiteral("unread")};
}

void TestSupabaseMemoStore::firstListCarriesTheReceipts()
{
    // The inbox classifies every memo it meets for the first time as new or not, from the first
    // list the store shows, and keeps that while the memo's activity stays: a list of rows whose
    // receipts are not read yet would emphasise every memo the user had already read.
    QFETCH(bool, receiptReadFails);
    QFETCH(QStringList, unread);
    StoreFixture fixture;
    // Both memos come from the partner, so the receipt alone separates them.
    fixture.insertMemo(QStringLiteral("read"));
    fixture.insertMemo(QStringLiteral("unread"), kPartner, 2048.0);
    fixture.insertReceipt(QStringLiteral("read"));
    if (receiptReadFails)
        fixture.local().failReceiptReads(QStringLiteral("receipts are unreadable"));
    // Fed from the same signal as the checks, so it sees exactly the lists a listener would see,
    // in the same order.
    MemoInboxSession session(kMe);
    QList<QStringList> shownUnread;
    // Connected before start so that the very first list is caught. Each signal takes down a
    // snapshot, because reading the store at the end would hide a wrong list in between.
    connect(&fixture.store(), &MemoStore::changed, this, [&] {
        QStringList ids;
        for (const MemoPtr& memo : fixture.store().memos()) {
            if (memo->stateFor(kMe) == MemoViewState::newMemo)
                ids.append(memo->id());
        }
        // Sorted so that the comparison does not depend on the order of the list.
        ids.sort();
        shownUnread.append(ids);
        session.synchronize(fixture.store().memos());
    });
    fixture.start();
    QTRY_COMPARE(fixture.store().memos().size(), 2);

    // One signal in all: the store holds its list back until the receipts have been answered too,
    // instead of showing the memos first and correcting them afterwards.
    QCOMPARE(shownUnread.size(), 1);
    QCOMPARE(shownUnread.first(), unread);
    const QSet<QString> expected(unread.cbegin(), unread.cend());
    QCOMPARE(session.newMemoIds(), expected);
}

// Two of three memos are marked done, so the test also shows that the open one is left out.
void TestSupabaseMemoStore::doneMemosNewestFirst()
{
    StoreFixture fixture;
    for (const auto& [id, order] : {std::pair{"old", 1.0}, std::pair{"open", 2.0}, std::pair{"new", 3.0}})
        fixture.insertMemo(QString::fromLatin1(id), kPartner, order);
    fixture.start();
    QTRY_COMPARE(fixture.store().memos().size(), 3);
    // Marked in the opposite order to the expected result. The clock is pinned, so both marks
    // carry the same time.
    awaitTask(fixture.store().markDone(QStringLiteral("old")));
    awaitTask(fixture.store().markDone(QStringLiteral("new")));

    QStringList ids;
    // Read without waiting, since both marks were projected into the list when they were made.
    for (const MemoPtr& memo : fixture.store().doneMemos())
        ids.append(memo->id());
    QCOMPARE(ids, QStringList({"new", "old"}));
    QCOMPARE(fixture.sync().flushCount(), 2);
}

void TestSupabaseMemoStore::lifecycle()
{
    StoreFixture fixture;
    // The store can be asked before it is initialised and then gives an empty list.
    QVERIFY(fixture.store().memos().isEmpty());
    fixture.start();
    // start has already initialised the store. A second call must succeed without starting the
    // sync again.
    awaitTask(fixture.store().initialize());
    QCOMPARE(fixture.sync().startCount(), 1);
    QVERIFY(fixture.store().isInitialized());

    awaitTask(fixture.store().resumeSync());
    QCOMPARE(fixture.sync().resumeCount(), 1);

    // A changed issue count reaches the store's listeners without a rebuild.
    QSignalSpy changes(&fixture.store(), &MemoStore::changed);
    const QList<MemoPtr> before = fixture.store().memos();
    // The signal has to come although the list is unchanged, because listeners read the issue
    // count through the same notification.
    fixture.sync().setIssueCount(2);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(fixture.store().memos(), before);

    fixture.store().dispose();
    // Disposing twice must reach the sync once. The fixture's destructor disposes yet again, so it
    // relies on this as well.
    fixture.store().dispose();
    QCOMPARE(fixture.sync().disposeCount(), 1);
    QVERIFY(fixture.store().isDisposed());
    // The sync object still exists after dispose, as the store keeps it until its own destruction,
    // but its changes are no longer passed on.
    fixture.sync().setIssueCount(3);
    // A disposed store is not brought back: the call returns without an error and without a second
    // start.
    awaitTask(fixture.store().initialize());
    QCOMPARE(fixture.sync().startCount(), 1);
    QCOMPARE(changes.size(), 1);
}

// The error of the sync reaches the caller of initialize, but local memos must still be shown, so
// the store remains usable without a connection.
void TestSupabaseMemoStore::initializeFailsWhenSyncFailsToStart()
{
    StoreFixture fixture;
    fixture.sync().failStart(std::make_exception_ptr(AppFailure(QStringLiteral("연결 실패"))));
    // initialize is called directly instead of through start, because the failure is the result to
    // be checked.
    QCOMPARE(failureOf(fixture.store().initialize()), QStringLiteral("연결 실패"));
    // The watches run all the same.
    fixture.insertMemo(QStringLiteral("m1"));
    QTRY_COMPARE(fixture.store().memos().size(), 1);
}

void TestSupabaseMemoStore::disposeStopsRebuilds()
{
    StoreFixture fixture;
    fixture.insertMemo(QStringLiteral("m1"));
    fixture.start();
    QCOMPARE(fixture.store().memos().size(), 1);
    QSignalSpy changes(&fixture.store(), &MemoStore::changed);

    fixture.store().dispose();
    // Local writes still run, but neither the list nor the listeners hear of
    // them.
    awaitTask(fixture.store().addMemo(NewMemo{.content = QStringLiteral("나중 메모")}));
    // The new name must not reach the list, which stays as it was at the moment of disposal.
    fixture.store().updateAuthorNames({{kPartner, QStringLiteral("다른 이름")}});
    // Two rows against one shown memo: the write went through and the list did not follow.
    QCOMPARE(fixture.rows().size(), size_t(2));
    // The absence of a signal cannot be polled for, so the event loop runs for a while to give a
    // late watch answer the chance to arrive.
    QTest::qWait(50);
    QCOMPARE(fixture.store().memos().size(), 1);
    QCOMPARE(fixture.store().memos().first()->authorName(), QStringLiteral("지수"));
    QCOMPARE(changes.size(), 0);
    // The write was made, but a disposed store no longer asks its sync to send anything.
    QCOMPARE(fixture.sync().flushCount(), 0);
}

// Runs the tests under a core application without a GUI, whose event loop delivers the watch
// answers they wait for.
QTEST_GUILESS_MAIN(TestSupabaseMemoStore)
#include "tst_supabase_memo_store.moc"
