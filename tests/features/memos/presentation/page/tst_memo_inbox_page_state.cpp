/*
 * Checks the page state that the inbox and the composer share: which memos count as new, and when
 * the state signals a change. The state is built on a fake store and follows it, so a test changes
 * the store or calls a setter and then looks at the session or counts signals. The number of
 * signals matters as much as the values, because setting the same value again or typing in the
 * composer must not announce a change.
 */
#include "features/memos/memo_fixtures.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"
#include "screens_fake_memo_store.h"

#include <QSignalSpy>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// Memos made here differ in their id alone, and the tests rely on the state counting them as new.
MemoPtr partnerMemo(const QString& id)
{
    return Memo::create(openMemoFields(id));
}

}  // namespace

class TestMemoInboxPageState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void viewsDrawATrackingThatFollowedTheStore();
    void resetClassifiesTheStoresMemosAfresh();
    void settersTellOnlyChanges_data();
    void settersTellOnlyChanges();
    void typingReachesTheDraftWithoutARedraw();
};

// A view connects to the store after the state; the memo list it draws is already tracked.
void TestMemoInboxPageState::viewsDrawATrackingThatFollowedTheStore()
{
    ScreensFakeMemoStore store({partnerMemo(QStringLiteral("first"))});
    MemoInboxPageState state(store, {});
    QCOMPARE(state.inboxSession().newMemoIds(), QSet<QString>{"first"});
    QList<QSet<QString>> seenByTheView;
    // Qt calls slots in the order they were connected, and this one comes after the state was
    // built. It runs once for setMemos and must already see both ids, not just the first.
    QObject::connect(&store, &ChangeNotifier::changed, &state,
                     [&] { seenByTheView.append(state.inboxSession().newMemoIds()); });
    store.setMemos({partnerMemo(QStringLiteral("first")), partnerMemo(QStringLiteral("🆕 둘째"))});
    QCOMPARE(seenByTheView, (QList<QSet<QString>>{{"first", "🆕 둘째"}}));
}

void TestMemoInboxPageState::resetClassifiesTheStoresMemosAfresh()
{
    ScreensFakeMemoStore store({partnerMemo(QStringLiteral("m1")), partnerMemo(QStringLiteral("m2"))});
    MemoInboxPageState state(store, {});
    // Marks one memo as seen and claims the other, so the reset has both kinds of progress to
    // undo. Afterwards m1 is new again and m2 can be claimed a second time.
    state.inboxSession().acknowledge(QStringLiteral("m1"));
    QVERIFY(state.inboxSession().claimExposure(*store.memos().at(1), true));
    QSignalSpy reset(&state, &MemoInboxPageState::inboxSessionReset);
    state.resetInboxSession();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(state.inboxSession().newMemoIds(), (QSet<QString>{"m1", "m2"}));
    // The claims went with the reset.
    QVERIFY(state.inboxSession().claimExposure(*store.memos().at(1), true));
}

void TestMemoInboxPageState::settersTellOnlyChanges_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("changed");
    // Makes two rows for each field, such as "draft set again" and "draft changed", six in total.
    for (const QString& field : {QStringLiteral("draft"), QStringLiteral("selection"), QStringLiteral("tab")}) {
        QTest::addRow("%s set again", qPrintable(field)) << field << false;
        QTest::addRow("%s changed", qPrintable(field)) << field << true;
    }
}

void TestMemoInboxPageState::settersTellOnlyChanges()
{
    QFETCH(QString, field);
    QFETCH(bool, changed);
    ScreensFakeMemoStore store;
    MemoInboxPageConfig config;
    // Starting on tab 2 makes 0 a real change and 2 a repeat.
    config.initialTabIndex = 2;
    MemoInboxPageState state(store, std::move(config));
    QCOMPARE(state.tabIndex(), 2);
    QSignalSpy draft(&state, &MemoInboxPageState::memoDraftChanged);
    QSignalSpy selection(&state, &MemoInboxPageState::selectionChanged);
    QSignalSpy tab(&state, &MemoInboxPageState::tabChanged);
    if (field == u"draft") {
        // The repeat row hands back the very pointer the state holds, so there is nothing to
        // announce.
        const MemoEditorDraftPtr same = state.memoDraft();
        state.setMemoDraft(changed ? same->withContent(QStringLiteral("장보기 🛒")) : same);
    } else if (field == u"selection") {
        state.setSelectedMemoIds(changed ? QSet<QString>{QStringLiteral("m1")} : QSet<QString>{});
        QCOMPARE(state.isSelectionMode(), changed);
    } else {
        state.setTabIndex(changed ? 0 : 2);
    }
    // The three counts are added up, so a setter that fires another field's signal as well as its
    // own fails too.
    QCOMPARE(draft.count() + selection.count() + tab.count(), changed ? 1 : 0);
}

void TestMemoInboxPageState::typingReachesTheDraftWithoutARedraw()
{
    ScreensFakeMemoStore store;
    MemoInboxPageState state(store, {});
    QSignalSpy draft(&state, &MemoInboxPageState::memoDraftChanged);
    // Typing must update the draft at once, yet without memoDraftChanged, also when the text is
    // emptied again. Code that needs to follow typed text therefore cannot wait for that signal.
    state.composerDocument()->setPlainText(QStringLiteral("우유 사기 🥛"));
    QCOMPARE(state.memoDraft()->content(), QStringLiteral("우유 사기 🥛"));
    state.composerDocument()->setPlainText(QString());
    QVERIFY(state.memoDraft()->content().isEmpty());
    QCOMPARE(draft.count(), 0);
}

QTEST_MAIN(TestMemoInboxPageState)
#include "tst_memo_inbox_page_state.moc"
