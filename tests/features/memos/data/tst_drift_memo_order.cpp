/*
 * Checks where reorderMemo puts an open memo and what it queues for the backend. Each case fills a
 * fresh LocalMemoFixture through seed, awaits one move, then reads the rows and the queued command
 * texts back from the same fixture. Qt Test calls a slot ending in _data first and runs the slot
 * of the same name once per row it adds. Higher sort orders stand nearer the top: a move takes the
 * midpoint of its two neighbours, or steps 1024 past a single one.
 */
#include "local_memo_fixture.h"

#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// The expected command shows 18:05 local as 09:05Z, so the test holds only where local time is
// nine hours ahead of UTC.
const DateTime kAt = DateTime::local(2026, 3, 7, 18, 5);

}  // namespace

class TestDriftMemoOrder : public QObject {
    Q_OBJECT

private:
    // Open memos a (3072), b (2048), c (1024), plus done "d" (5000), deleted "x" (6000) and "o" of another space.
    static void seed(LocalMemoFixture& fixture, const QList<double>& orders)
    {
        // Ids pair with orders by position, so orders may hold at most three values; at() asserts
        // in debug builds beyond that.
        const QStringList ids{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        for (qsizetype i = 0; i < orders.size(); ++i)
            fixture.insertMemo(storedMemo(ids.at(i), orders.at(i), 1'770'000'000 - i));
        // d, x and o are inserted for every case, with orders above the open memos. In the "alone"
        // case a still lands on 0, so their orders do not leak into the result.
        LocalMemosCompanion done = storedMemo(QStringLiteral("d"), 5000.0);
        done.doneAt = DateTime::utc(2026, 3, 1);
        fixture.insertMemo(done);
        LocalMemosCompanion deleted = storedMemo(QStringLiteral("x"), 6000.0);
        deleted.deletedAt = DateTime::utc(2026, 3, 1);
        fixture.insertMemo(deleted);
        LocalMemosCompanion elsewhere = storedMemo(QStringLiteral("o"), 7000.0);
        elsewhere.spaceId = kOtherSpace;
        fixture.insertMemo(elsewhere);
    }

    // Table columns hold plain strings, so an empty one means "no neighbour" and becomes nullopt
    // in the request.
    static std::optional<QString> idOrNone(const QString& id)
    {
        return id.isEmpty() ? std::nullopt : std::optional(id);
    }

private Q_SLOTS:
    void movesBetweenNeighbours_data()
    {
        QTest::addColumn<QList<double>>("orders");
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected");
        const QList<double> spaced{3072.0, 2048.0, 1024.0};
        // before is the memo directly above the new place, after the one directly below. With just
        // a below, c gets 3072 + 1024 = 4096.
        QTest::newRow("to the top") << spaced << "c"
                                    << ""
                                    << "a"
                                    << "a=3072 b=2048 c=4096";
        // With just c above, a gets 1024 - 1024 = 0.
        QTest::newRow("to the bottom") << spaced << "a"
                                       << "c"
                                       << ""
                                       << "a=0 b=2048 c=1024";
        // (2048 + 1024) / 2 = 1536.
        QTest::newRow("between") << spaced << "a"
                                 << "b"
                                 << "c"
                                 << "a=1536 b=2048 c=1024";
        // Without any neighbour the order becomes 0, whatever it was before.
        QTest::newRow("alone") << QList<double>{512.0} << "a"
                               << ""
                               << ""
                               << "a=0";
        // d is done, so c alone counts: 1024 + 1024 = 2048. That equals b's order, and no
        // renumbering follows.
        QTest::newRow("done neighbour counts as none") << spaced << "a"
                                                       << "d"
                                                       << "c"
                                                       << "a=2048 b=2048 c=1024";
        QTest::newRow("missing neighbour counts as none") << spaced << "c"
                                                          << "zz"
                                                          << "a"
                                                          << "a=3072 b=2048 c=4096";
        // o drops out and leaves b: 2048 - 1024 = 1024, the order c already had. The move still
        // turns c pending and queues a command.
        QTest::newRow("neighbour of another space counts as none") << spaced << "c"
                                                                   << "b"
                                                                   << "o"
                                                                   << "a=3072 b=2048 c=1024";
        // b and c share 1024; the moved memo lands just below b and everything is spaced again.
        QTest::newRow("equal neighbours renumber") << QList<double>{2048.0, 1024.0, 1024.0} << "a"
                                                   << "b"
                                                   << "c"
                                                   << "a=2048 b=3072 c=1024";
        // c (1024) is named above b and a (2048) below it, the reverse of their stored order, so
        // no midpoint fits. b goes directly below c, giving a, c, b with 3072, 2048, 1024.
        QTest::newRow("neighbours out of order renumber") << QList<double>{2048.0, 1024.0, 1024.0} << "b"
                                                          << "c"
                                                          << "a"
                                                          << "a=3072 b=1024 c=2048";
    }

    void movesBetweenNeighbours()
    {
        QFETCH(QList<double>, orders);
        QFETCH(QString, moved);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        LocalMemoFixture fixture;
        seed(fixture, orders);
        awaitTask(fixture.source().reorderMemo({.afterMemoId = idOrNone(after),
                                                .beforeMemoId = idOrNone(before),
                                                .memoId = moved,
                                                .reorderedAt = kAt,
                                                .spaceId = kSpace}));
        // memos() has to return a, b, c in this sequence whatever their orders, since the result
        // is compared as one string.
        QStringList actual;
        for (const LocalMemo& memo : fixture.memos()) {
            if (memo.spaceId == kSpace && !memo.doneAt && !memo.deletedAt)
                actual << memo.id + '=' + QString::number(memo.sortOrder);
            // Just the moved memo turns pending, even when a renumbering changed its neighbours'
            // orders too.
            QCOMPARE(memo.syncState, memo.id == moved ? QStringLiteral("pending") : QStringLiteral("synced"));
        }
        QCOMPARE(actual.join(' '), expected);
        QCOMPARE(fixture.memo(QStringLiteral("d")).sortOrder, 5000.0);
        // The command repeats the neighbours as the caller gave them, even those that counted as
        // none, such as d or zz.
        QCOMPARE(fixture.commandTexts(),
                 QStringList{QStringLiteral(R"(reorder {"before_memo_id":%1,"after_memo_id":%2,)"
                                            R"("reordered_at":"2026-03-07T09:05:00.000Z"})")
                                 .arg(before.isEmpty() ? QStringLiteral("null") : '"' + before + '"',
                                      after.isEmpty() ? QStringLiteral("null") : '"' + after + '"')});
    }

    void movingAMemoThatIsNotOpenDoesNothing_data()
    {
        QTest::addColumn<QString>("moved");
        QTest::newRow("done") << QStringLiteral("d");
        QTest::newRow("deleted") << QStringLiteral("x");
        QTest::newRow("another space") << QStringLiteral("o");
        QTest::newRow("missing") << QStringLiteral("없음");
    }

    void movingAMemoThatIsNotOpenDoesNothing()
    {
        QFETCH(QString, moved);
        LocalMemoFixture fixture;
        seed(fixture, {3072.0, 2048.0, 1024.0});
        const QString before = fixture.snapshot();
        // a is a valid neighbour, so the moved id alone decides that nothing happens. The call has
        // to return normally: an exception would fail the test.
        awaitTask(fixture.source().reorderMemo({.afterMemoId = QStringLiteral("a"),
                                                .beforeMemoId = std::nullopt,
                                                .memoId = moved,
                                                .reorderedAt = kAt,
                                                .spaceId = kSpace}));
        QCOMPARE(fixture.snapshot(), before);
    }
};

// A QCoreApplication is enough here, so no display is needed. The moc output is included below
// because the Q_OBJECT class lives in a .cpp.
QTEST_GUILESS_MAIN(TestDriftMemoOrder)
#include "tst_drift_memo_order.moc"
