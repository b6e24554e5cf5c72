/*
 * Checks that an exposed memo is marked seen once in the store and then announced once.
 * recordExposure says at once whether it took the exposure, while the report itself runs on, so
 * the tests poll for its outcome. A taken memo stays claimed during the report and after its
 * success; a failed store call gives the claim back.
 */
#include "features/memos/memo_fixtures.h"
#include "core/util/app_failure.h"
#include "features/memos/presentation/page/memo_seen_reporter.h"
#include "screens_fake_memo_store.h"

#include <QTest>

using namespace orsel;
using orsel::test::openMemoFields;
using orsel::test::ScreensCallGate;
using orsel::test::ScreensFakeMemoStore;

class TestMemoSeenReporter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reportsOnceWhileTheGateIsOpen();
    void closedGateReportsNothing();
    void failedReportReleasesTheClaim();
    void notificationFailureIsOnlyLogged();
};

namespace {

// The reporter is last because it is given the addresses of store and session, which must exist
// before it and outlive it.
struct Fixture {
    ScreensFakeMemoStore store;
    MemoInboxSession session{QStringLiteral("me")};
    MemoPtr memo = Memo::create(openMemoFields(QStringLiteral("m1")));
    bool gateOpen = true;
    int notifications = 0;
    bool notificationFails = false;
    QStringList errors;
    MemoSeenReporter reporter{
        MemoSeenReporter::Setup{&store, &session, [this] { return gateOpen; },
                                [this]() -> QCoro::Task<> {
                                    // Counted before the throw, so a failing notification is still
                                    // seen as attempted.
                                    ++notifications;
                                    if (notificationFails)
                                        throw AppFailure(QStringLiteral("toast"));
                                    // Besides ending the lambda, this keyword is what makes it a
                                    // coroutine.
                                    co_return;
                                },
                                [this](const std::exception& error) { errors.append(describeError(error)); }}};

    Fixture()
    {
        store.setMemos({memo});
        // The session learns of the memo here, before any test exposes it.
        session.synchronize(store.memos());
    }
};

}  // namespace

void TestMemoSeenReporter::reportsOnceWhileTheGateIsOpen()
{
    Fixture f;
    ScreensCallGate gate;
    f.store.gate = &gate;
    QVERIFY(f.reporter.recordExposure(*f.memo));
    // A second exposure while the first report is in flight is not taken.
    QVERIFY(!f.reporter.recordExposure(*f.memo));
    gate.open();
    QTRY_COMPARE(f.notifications, 1);
    // Success keeps the claim, so a memo already reported is refused from then on.
    QVERIFY(!f.reporter.recordExposure(*f.memo));
    QCOMPARE(f.store.calls, QStringList{"markSeen m1"});
}

void TestMemoSeenReporter::closedGateReportsNothing()
{
    Fixture f;
    f.gateOpen = false;
    QVERIFY(!f.reporter.recordExposure(*f.memo));
    QVERIFY(f.store.calls.isEmpty());
    f.gateOpen = true;
    // The refusal above left no claim behind: the same memo is taken as soon as the gate opens.
    QVERIFY(f.reporter.recordExposure(*f.memo));
}

void TestMemoSeenReporter::failedReportReleasesTheClaim()
{
    Fixture f;
    f.store.failing.insert(QStringLiteral("markSeen m1"));
    QVERIFY(f.reporter.recordExposure(*f.memo));
    QTRY_COMPARE(f.errors.size(), 1);
    QCOMPARE(f.notifications, 0);
    f.store.failing.clear();
    // The claim has to be free by the time the error has been delivered, since nothing waits in
    // between.
    QVERIFY(f.reporter.recordExposure(*f.memo));
    QTRY_COMPARE(f.notifications, 1);
}

void TestMemoSeenReporter::notificationFailureIsOnlyLogged()
{
    Fixture f;
    f.notificationFails = true;
    QVERIFY(f.reporter.recordExposure(*f.memo));
    QTRY_COMPARE(f.notifications, 1);
    QVERIFY(f.errors.isEmpty());
    // The store call succeeded, so the claim stays although the notification failed; a retry would
    // mark the memo a second time.
    QVERIFY(!f.reporter.recordExposure(*f.memo));
}

QTEST_GUILESS_MAIN(TestMemoSeenReporter)
#include "tst_memo_seen_reporter.moc"
