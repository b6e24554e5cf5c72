// The test backend decides the memo order as a member's own database does: a new memo goes above
// the space's open memos, a move between its named neighbours, and the open memos are renumbered
// when no value fits between them.
#include "account_procedures.h"
#include "core/backend/backend_test_fixture.h"
#include "memo_procedures.h"

#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// The signed-in client is made a member of kSpace only. Memos under kOtherSpace are there to show
// that their orders neither count nor change.
const QString kSpace = QStringLiteral("space-order");
const QString kOtherSpace = QStringLiteral("space-elsewhere");

// "<id> <order>" with "done", "deleted" or "elsewhere" (another space) after it when it applies;
// each memo is a second newer than the one before it.
void seedMemos(TestBackend& backend, const QStringList& seeds)
{
    // The index becomes the seconds of the timestamp, so the third seed is made at 09:00:02. It is
    // padded to two digits, which keeps the time valid for up to 60 seeds.
    for (qsizetype i = 0; i < seeds.size(); ++i) {
        const QStringList parts = seeds[i].split(QLatin1Char(' '));
        // value(2) gives an empty string when a seed has no mark, where parts[2] would read past
        // the end of the list.
        const QString mark = parts.value(2);
        const std::string at = QStringLiteral("2026-03-07T09:00:%1.000Z").arg(i, 2, 10, QLatin1Char('0')).toStdString();
        // Rows go straight into the table and not through the memo command, so they hold exactly
        // the orders the seed names, equal ones included.
        backend.upsertRow(QStringLiteral("memos"),
                          Json{{"id", parts[0].toStdString()},
                               {"space_id", (mark == QLatin1String("elsewhere") ? kOtherSpace : kSpace).toStdString()},
                               {"author_id", "author"},
                               {"content", "메모 " + parts[0].toStdString()},
                               {"created_at", at},
                               {"done_at", mark == QLatin1String("done") ? Json(at) : Json(nullptr)},
                               {"deleted_at", mark == QLatin1String("deleted") ? Json(at) : Json(nullptr)},
                               {"updated_at", at},
                               {"sort_order", parts[1].toDouble()}});
    }
}

// An empty id in the data table stands for "no neighbour" and must reach the procedure as JSON
// null, not as an empty string.
Json optionalId(const QString& id)
{
    return id.isEmpty() ? Json(nullptr) : Json(id.toStdString());
}

}  // namespace

class TestTestBackendMemoOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void ordersFollowTheMembersArithmetic_data();
    void ordersFollowTheMembersArithmetic();

private:
    // "<id> <order>" of every memo, by id.
    [[nodiscard]] QStringList orders() const;

    // The contracts are built on the backend inside the fixture, so the fixture is made first and
    // released last.
    std::unique_ptr<BackendTestFixture> m_fixture;
    std::unique_ptr<AccountContract> m_accounts;
    std::unique_ptr<MemoContract> m_memos;
    std::unique_ptr<BackendClient> m_client;
};

void TestTestBackendMemoOrder::init()
{
    m_fixture = std::make_unique<BackendTestFixture>();
    m_accounts = std::make_unique<AccountContract>(m_fixture->backend);
    m_memos = std::make_unique<MemoContract>(m_fixture->backend);
    m_client = m_fixture->makeClient();
    // The client joins the space here because the command is later sent as this signed-in user,
    // for kSpace.
    m_accounts->addMember(kSpace, m_fixture->signIn(*m_client));
}

void TestTestBackendMemoOrder::cleanup()
{
    // Released in the reverse of the order in init(), so that nothing outlives the backend it was
    // built on.
    m_client.reset();
    m_memos.reset();
    m_accounts.reset();
    m_fixture.reset();
}

// Lists done, deleted and other-space memos too, so a command that changes a memo it should leave
// alone fails the comparison. QString::number keeps six significant digits by default, so seeds
// must stay below a million to be printed in full.
QStringList TestTestBackendMemoOrder::orders() const
{
    QStringList entries;
    for (const Json& row : m_fixture->backend.rows(QStringLiteral("memos")))
        entries << QString::fromStdString(row.value("id", "")) + QLatin1Char(' ') +
                       QString::number(row.value("sort_order", 0.0));
    entries.sort();
    return entries;
}

// The step between memos is 1024. When the neighbours have equal orders, as b and c do at 1024, no
// value lies strictly between them. The open memos are then numbered afresh from the bottom: b
// 1024, moved 2048, c 3072, while the done memo d stays at 4000.
void TestTestBackendMemoOrder::ordersFollowTheMembersArithmetic_data()
{
    QTest::addColumn<QStringList>("seeds");
    // "create", or "reorder" of memo "moved" below "before" and above "after" (empty for none).
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("expected");

    const QStringList three{"a 3072", "b 2048", "c 1024"};
    // The highest open memo of the space is c at 3072, so the new one gets 3072 + 1024 = 4096.
    // Counting a, b or e would give a value above 8000.
    QTest::newRow("new memo above the highest open one, done and deleted ones left out")
        << QStringList{"a 9000 done", "b 8000 deleted", "c 3072", "d 1024", "e 7000 elsewhere"} << "create" << ""
        << "" << QStringList{"a 9000", "b 8000", "c 3072", "d 1024", "e 7000", "moved 4096"};
    // With no open memo to go above, the new one starts at 1024. The done memo's 3072 is not used
    // as a base.
    QTest::newRow("new memo in a space without open memos")
        << QStringList{"a 3072 done"} << "create" << "" << "" << QStringList{"a 3072", "moved 1024"};
    // Only the neighbour below is named, so the result is its order plus one step: 3072 + 1024 =
    // 4096.
    QTest::newRow("to the top") << three + QStringList{"moved 512"} << "reorder" << "" << "a"
                                << QStringList{"a 3072", "b 2048", "c 1024", "moved 4096"};
    // Only the neighbour above is named, so one step is taken off: 1024 - 1024 = 0. Zero is an
    // ordinary order and causes no renumbering.
    QTest::newRow("below the last") << QStringList{"moved 3072", "b 2048", "c 1024"} << "reorder" << "c" << ""
                                    << QStringList{"b 2048", "c 1024", "moved 0"};
    // The midpoint of the two neighbours is used: (2048 + 1024) / 2 = 1536.
    QTest::newRow("between two") << QStringList{"moved 3072", "b 2048", "c 1024"} << "reorder" << "b" << "c"
                                 << QStringList{"b 2048", "c 1024", "moved 1536"};
    // c is newer than b, so it is shown above it; the done memo keeps its order.
    QTest::newRow("between equal orders renumbers the open memos")
        << QStringList{"moved 4096", "b 1024", "c 1024", "d 4000 done"} << "reorder" << "c" << "b"
        << QStringList{"b 1024", "c 3072", "d 4000", "moved 2048"};
    // With b left out, only a remains as the neighbour above, which gives 3072 - 1024 = 2048.
    // Taking b into account would give the midpoint 2560.
    QTest::newRow("a done neighbour counts as none")
        << QStringList{"a 3072", "b 2048 done", "moved 512"} << "reorder" << "a" << "b"
        << QStringList{"a 3072", "b 2048", "moved 2048"};
    // The numbers are those of the done neighbour: 2048 shows that b was ignored, where 2560 would
    // show that a memo from another space had been used.
    QTest::newRow("a neighbour of another space counts as none")
        << QStringList{"a 3072", "b 2048 elsewhere", "moved 512"} << "reorder" << "a" << "b"
        << QStringList{"a 3072", "b 2048", "moved 2048"};
    // Here the moved memo is itself done, so its 1024 is kept. An open memo sent to the same place
    // would get 4096.
    QTest::newRow("a done memo stays") << QStringList{"a 3072", "moved 1024 done"} << "reorder" << "" << "a"
                                       << QStringList{"a 3072", "moved 1024"};
    QTest::newRow("a deleted memo stays") << QStringList{"a 3072", "moved 1024 deleted"} << "reorder" << "" << "a"
                                          << QStringList{"a 3072", "moved 1024"};
}

void TestTestBackendMemoOrder::ordersFollowTheMembersArithmetic()
{
    QFETCH(QStringList, seeds);
    QFETCH(QString, command);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, expected);
    seedMemos(m_fixture->backend, seeds);

    // "create" carries the content and its time, "reorder" the two neighbours and its time. The
    // `before` and `after` columns are not read for a "create" row.
    const Json payload = command == QLatin1String("create")
                             ? Json{{"content", "새 메모 🧷"}, {"created_at", "2026-03-07T10:00:00.000Z"}}
                             : Json{{"before_memo_id", optionalId(before)},
                                    {"after_memo_id", optionalId(after)},
                                    {"reordered_at", "2026-03-07T10:00:00.000Z"}};
    // The new memo's id comes from the caller, which is why the "create" rows expect an entry
    // called "moved" as well. The fixed command id can be used in each row because init() makes a
    // new backend every time.
    awaitTask(m_client->rpc(QStringLiteral("execute_memo_command"),
                            Json{{"p_command_id", "command-1"},
                                 {"p_space_id", kSpace.toStdString()},
                                 {"p_memo_id", "moved"},
                                 {"p_command_type", command.toStdString()},
                                 {"p_payload", payload}}));
    // The answer of the call is not looked at: what counts is the order of each stored memo
    // afterwards.
    QCOMPARE(orders(), expected);
}

QTEST_GUILESS_MAIN(TestTestBackendMemoOrder)
#include "tst_test_backend_memo_order.moc"
