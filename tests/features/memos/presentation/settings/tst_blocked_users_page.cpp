/*
 * Drives the blocked-users settings page through loading, retrying and unblocking, and checks what
 * it shows at each stage. Most tests hand the page callbacks that park on a pending answer, so the
 * test decides when and how each load or unblock ends and can inspect the state in between. An
 * unblock goes from the row's button through a shared confirm dialog to the callback, and a
 * success makes the page load its list again. The last test runs the same flow from sign-in
 * against a backend fixture, holding real requests instead of callbacks.
 */
#include "await_task.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/navigator.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/pending_result.h"
#include "core/presentation/root_stack.h"
#include "core/util/app_failure.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/memos/presentation/page_window.h"
#include "features/memos/presentation/settings/blocked_users_page.h"
#include "features/auth/presentation/gate_fixture.h"
#include "patient_try.h"
#include "features/memos/presentation/settings/settings_screen_test.h"
#include "features/memos/memo_fixtures.h"
#include "memo_screen_services_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// Confirms the shared question of the unblocking.
void confirmUnblock(const QWidget& window, const QString& name)
{
    // The dialog is polled for because it may appear after the click has returned; title and
    // button are then read at once, as parts of the same dialog.
    QTRY_VERIFY(shownIn(window, QStringLiteral("orselBimConfirmDialog")));
    QCOMPARE(static_cast<QLabel*>(shownIn(window, QStringLiteral("orselBimConfirmTitle")))->text(),
             name + QStringLiteral("님 차단을 해제할까요?"));
    click(shownIn(window, QStringLiteral("orselBimConfirmButton")));
}

// The page over an empty first route; every load and unblock waits for the test's answer.
struct BlockedFixture {
    QWidget window;
    RootStack* stack = new RootStack;
    // Grows by one with each load the page starts, so size() counts the loads and last() is the
    // newest one.
    QList<PendingResult<QList<BlockedUser>>> loads;
    // Keyed by user id, so contains() tells whether the page has really asked to unblock that
    // user.
    QHash<QString, PendingResult<bool>> unblocks;  // true: done, false: failed
    QPointer<BlockedUsersPage> page;
    std::shared_ptr<MemoScreenServices> services = memoScreenServices([] { return fixtureTime(600); });

    BlockedFixture()
    {
        showAsFirstRoute(window, stack, new QWidget);
        // Points the page at this stack's message bars, the same ones messageBar() reads.
        services->messageBars = [bars = stack->messageBars()] { return bars; };
        BlockedUsersFields fields;
        // The stored copy and the awaited one share their state, so completing the entry in loads
        // resumes this coroutine. complete() without a value arrives as an empty optional and
        // becomes a failure, while an empty list is a value and counts as a successful load.
        fields.loadBlockedUsers = [this]() -> QCoro::Task<QList<BlockedUser>> {
            PendingResult<QList<BlockedUser>> answer;
            loads.append(answer);
            const auto users = co_await answer;
            if (!users)
                throw AppFailure(QStringLiteral("offline"));
            co_return *users;
        };
        fields.unblockUser = [this](QString userId) -> QCoro::Task<> {
            PendingResult<bool> answer;
            // Stored before the co_await, so the test can see the request while it is still
            // unanswered.
            unblocks.insert(userId, answer);
            const auto done = co_await answer;
            // complete(false) and complete() without a value both end as a failed unblock; only
            // true succeeds.
            if (!done.value_or(false))
                throw AppFailure(QStringLiteral("refused"));
        };
        page = new BlockedUsersPage(services, fields);
        stack->navigator()->push(page);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Ends every coroutine still waiting while the fixture's members exist, since the callbacks
    // hold this. Entries a test has already answered are completed again here, so complete() has
    // to tolerate a repeated call.
    ~BlockedFixture()
    {
        for (const auto& load : loads)
            load.complete();
        for (const auto& unblock : unblocks)
            unblock.complete();
        // Runs the event loop briefly so that work queued by the resumed coroutines finishes
        // before the members are destroyed.
        QTest::qWait(10);
    }

    [[nodiscard]] QWidget* find(const QString& key) const { return shownIn(window, key); }
    [[nodiscard]] QString messageBar() const
    {
        // With no bar showing there is no entry, and the empty string lets a test poll until the
        // text appears.
        const MessageBarEntry* entry = stack->messageBars()->current();
        return entry ? entry->text : QString();
    }
};

// The first name carries markup to prove that names are shown literally, the second an emoji
// outside the basic plane.
const QList<BlockedUser> kTwo{BlockedUser(QStringLiteral("u1"), QStringLiteral("<b>박둘</b>")),
                              BlockedUser(QStringLiteral("u2"), QStringLiteral("이셋 🙂"))};

}  // namespace

class TestBlockedUsersPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadStates();
    void twoUnblocksInFlight();
    void failedUnblockKeepsTheRow();
    void cancelledUnblockAsksNothing();
    void unblockThroughTheGates();
};

void TestBlockedUsersPage::loadStates()
{
    BlockedFixture f;
    QVERIFY(f.find(QStringLiteral("blockedUsersLoading")));
    // The page starts its first load by itself; the test has not called load().
    QCOMPARE(f.loads.size(), 1);
    f.loads.last().complete();  // fails
    QTRY_VERIFY(f.find(QStringLiteral("retryBlockedUsers")));
    QCOMPARE(static_cast<QAbstractButton*>(f.find(QStringLiteral("retryBlockedUsers")))->text(),
             QStringLiteral("불러오지 못했습니다. 다시 시도"));
    click(f.find(QStringLiteral("retryBlockedUsers")));
    // Wait for the new entry before using last(), which until then is still the failed first load.
    QTRY_COMPARE(f.loads.size(), 2);
    QTRY_VERIFY(f.find(QStringLiteral("blockedUsersLoading")));
    f.loads.last().complete(QList<BlockedUser>{});
    QTRY_VERIFY(f.find(QStringLiteral("blockedUsersEmpty")));
    QCOMPARE(static_cast<QLabel*>(f.find(QStringLiteral("blockedUsersEmpty")))->text(),
             QStringLiteral("차단한 사용자가 없습니다."));

    // The next line answers last() without waiting, so load() must reach the callback before it
    // returns; otherwise the earlier, already answered load would be completed again.
    f.page->load();
    f.loads.last().complete(kTwo);
    QTRY_VERIFY(f.find(QStringLiteral("blockedUser-u1")));
    QVERIFY(f.find(QStringLiteral("blockedUser-u2")));
    auto* name = static_cast<QLabel*>(f.find(QStringLiteral("blockedUserName-u1")));
    QCOMPARE(name->text(), QStringLiteral("<b>박둘</b>"));
    // Plain text keeps the tags visible as characters instead of turning the name bold.
    QCOMPARE(name->textFormat(), Qt::PlainText);
    // Rows keep the order of the loaded list, u1 above u2.
    QVERIFY(f.find(QStringLiteral("blockedUser-u1"))->y() < f.find(QStringLiteral("blockedUser-u2"))->y());
}

void TestBlockedUsersPage::twoUnblocksInFlight()
{
    BlockedFixture f;
    f.loads.last().complete(kTwo);
    QTRY_VERIFY(f.find(QStringLiteral("unblockUser-u1")));
    click(f.find(QStringLiteral("unblockUser-u1")));
    confirmUnblock(f.window, QStringLiteral("<b>박둘</b>"));
    QTRY_VERIFY(f.unblocks.contains(QStringLiteral("u1")));
    // The unblock of u1 is unanswered here, so one pending row must not stop the user from
    // starting another.
    QTRY_VERIFY(f.find(QStringLiteral("unblockUser-u2")));
    click(f.find(QStringLiteral("unblockUser-u2")));
    confirmUnblock(f.window, QStringLiteral("이셋 🙂"));
    QTRY_VERIFY(f.unblocks.contains(QStringLiteral("u2")));

    QTRY_VERIFY(f.find(QStringLiteral("unblockingUser-u1")));
    QVERIFY(f.find(QStringLiteral("unblockingUser-u2")));
    // A pending row keeps its button but disables it, which prevents a second request for the same
    // user.
    QVERIFY(!f.find(QStringLiteral("unblockUser-u1"))->isEnabled());
    QVERIFY(!f.find(QStringLiteral("unblockUser-u2"))->isEnabled());

    // The second ends first: the list reloads without that user, the other keeps its spinner.
    f.unblocks.value(QStringLiteral("u2")).complete(true);
    // Each success reloads the list: one load on opening, a second after u2, a third after u1.
    QTRY_COMPARE(f.loads.size(), 2);
    f.loads.last().complete(QList<BlockedUser>{kTwo.first()});
    QTRY_VERIFY(f.find(QStringLiteral("unblockingUser-u1")));
    QVERIFY(!f.find(QStringLiteral("blockedUser-u2")));
    f.unblocks.value(QStringLiteral("u1")).complete(true);
    QTRY_COMPARE(f.loads.size(), 3);
    f.loads.last().complete(QList<BlockedUser>{});
    QTRY_VERIFY(f.find(QStringLiteral("blockedUsersEmpty")));
    // The spinner state is cleared along with the rows, so no id stays marked as pending.
    QVERIFY(f.page->unblockingUserIds().isEmpty());
}

void TestBlockedUsersPage::failedUnblockKeepsTheRow()
{
    BlockedFixture f;
    f.loads.last().complete(kTwo);
    QTRY_VERIFY(f.find(QStringLiteral("unblockUser-u1")));
    click(f.find(QStringLiteral("unblockUser-u1")));
    confirmUnblock(f.window, QStringLiteral("<b>박둘</b>"));
    QTRY_VERIFY(f.unblocks.contains(QStringLiteral("u1")));
    f.unblocks.value(QStringLiteral("u1")).complete(false);
    QTRY_COMPARE(f.messageBar(), QStringLiteral("차단을 해제하지 못했습니다."));
    // The failure notice stays for 4000 ms.
    QCOMPARE(f.stack->messageBars()->current()->durationMs, 4000);
    QTRY_VERIFY(f.find(QStringLiteral("unblockUser-u1")) && f.find(QStringLiteral("unblockUser-u1"))->isEnabled());
    QVERIFY(!f.find(QStringLiteral("unblockingUser-u1")));
    // A failed unblock does not reload: the count is still the one load from opening, and the row
    // comes back from its pending state alone.
    QCOMPARE(f.loads.size(), 1);
}

void TestBlockedUsersPage::cancelledUnblockAsksNothing()
{
    BlockedFixture f;
    f.loads.last().complete(kTwo);
    QTRY_VERIFY(f.find(QStringLiteral("unblockUser-u1")));
    click(f.find(QStringLiteral("unblockUser-u1")));
    QTRY_VERIFY(f.find(QStringLiteral("orselBimConfirmCancel")));
    click(f.find(QStringLiteral("orselBimConfirmCancel")));
    // No overlay layers left means the dialog has closed, not merely been answered.
    QTRY_COMPARE(f.stack->overlay()->layerCount(), 0);
    // A missing request cannot be polled for, so a late one gets 20 ms to show up before the
    // check.
    QTest::qWait(20);
    QVERIFY(f.unblocks.isEmpty());
    QVERIFY(f.find(QStringLiteral("unblockUser-u1"))->isEnabled());
}

void TestBlockedUsersPage::unblockThroughTheGates()
{
    GateFixture f;
    const QString user = f.createUser(QStringLiteral("hana@example.com"), QStringLiteral("김하나"));
    const QString first = f.server.backend.createUser(QStringLiteral("two@example.com"), GateFixture::kPassword,
                                                      Json{{"display_name", "박둘"}});
    const QString second = f.server.backend.createUser(QStringLiteral("three@example.com"), GateFixture::kPassword,
                                                       Json{{"display_name", "이셋"}});
    // The blocks are stored before the app starts, so the page's first load already finds both
    // users.
    for (const QString& blocked : {first, second})
        f.server.backend.upsertRow(QStringLiteral("user_blocks"), {{"blocker_id", user.toStdString()},
                                                                   {"blocked_user_id", blocked.toStdString()},
                                                                   {"blocked_at", "2026-08-10T00:00:00Z"}});
    f.start();
    f.signInThroughPage(QStringLiteral("hana@example.com"));
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("settingsButton")));
    click(f.find(QStringLiteral("settingsButton")));
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("blockedUsersSetting")));
    click(f.find(QStringLiteral("blockedUsersSetting")));
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("blockedUser-") + second));

    // Both unblocks wait at the backend at once.
    f.server.backend.holdNext(QStringLiteral("/rest/v1/rpc/unblock_user"));
    // Each call holds one request, so two are needed for the two unblocks; heldCount() reaching 2
    // below proves that the second did not wait for the first.
    f.server.backend.holdNext(QStringLiteral("/rest/v1/rpc/unblock_user"));
    click(f.find(QStringLiteral("unblockUser-") + first));
    confirmUnblock(*f.window, QStringLiteral("박둘"));
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("unblockUser-") + second));
    click(f.find(QStringLiteral("unblockUser-") + second));
    confirmUnblock(*f.window, QStringLiteral("이셋"));
    QTRY_COMPARE_PATIENT(f.server.backend.heldCount(), 2);
    QVERIFY(f.find(QStringLiteral("unblockingUser-") + first));
    QVERIFY(f.find(QStringLiteral("unblockingUser-") + second));
    f.server.backend.releaseHeld();
    // The empty text appears only once both unblocks have gone through and a reload has returned
    // no users; the backend's rows are then checked directly.
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("blockedUsersEmpty")));
    QVERIFY(f.server.backend.rows(QStringLiteral("user_blocks")).empty());
}

// The .moc include below is required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestBlockedUsersPage)
#include "tst_blocked_users_page.moc"
