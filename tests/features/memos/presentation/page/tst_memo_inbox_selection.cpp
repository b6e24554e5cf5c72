/*
 * Drives a MemoInboxSelection over a fake store and checks which ids it selects, which store calls
 * it makes and what it tells the user. Each test builds its own Fixture, whose three callbacks
 * answer the dialog, hand out the message bars and collect errors, so that no real dialog is
 * needed. The fake store logs a call as a string such as "deleteMemo m1" and fails the calls whose
 * strings are in its failing set. Coroutines are run to their end with awaitTask, except where a
 * test has to look at one halfway.
 */
#include "core/presentation/message_bar_model.h"
#include "await_task.h"
#include "features/memos/memo_fixtures.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"
#include "features/memos/presentation/page/memo_inbox_selection.h"
#include "screens_fake_memo_store.h"

#include <QTest>

#include <memory>

using namespace orsel;
using orsel::test::awaitTask;
using namespace orsel::test;

namespace {

MemoPtr memoBy(const QString& id, const QString& authorId)
{
    MemoFields fields = openMemoFields(id);
    fields.authorId = authorId;
    return Memo::create(std::move(fields));
}

// Members are built in the order written and destroyed in reverse, so selection comes last: it
// refers to store and state, and its callbacks capture this. That capture also means a Fixture has
// to stay where it was built.
struct Fixture {
    ScreensFakeMemoStore store{{memoBy("m1", "me"), memoBy("m2", "me"), memoBy("m3", "me"), memoBy("p1", "partner")}};
    MemoInboxPageState state{store, MemoInboxPageConfig{}};
    bool answer = true;
    int questions = 0;
    QString lastQuestion;
    MessageBarModel bars;
    QStringList errors;
    // Held by pointer so that a test can destroy the selection alone while the bars and the store
    // live on.
    std::unique_ptr<MemoInboxSelection> selection = std::make_unique<MemoInboxSelection>(
        store, state,
        MemoInboxSelection::Setup{
            [this](ConfirmDialogOptions options) -> QCoro::Task<bool> {
                ++questions;
                // No dialog is shown, so the title is kept here for tests that check the number of
                // memos asked about.
                lastQuestion = options.title;
                co_return answer;
            },
            [this] { return &bars; },
            [this](const std::exception& error) { errors.append(QString::fromUtf8(error.what())); }});

    [[nodiscard]] const QSet<QString>& selected() const { return state.selectedMemoIds(); }
    // Writes straight to the page state, past the ownership check of startSelection, so a test can
    // plant foreign or missing ids.
    void select(QSet<QString> ids) { state.setSelectedMemoIds(std::move(ids)); }

    // Null for an unknown id; the tests dereference the result unchecked, so they pass only ids
    // that the store was built with.
    MemoPtr memo(const QString& id) const
    {
        for (const MemoPtr& each : store.memos()) {
            if (each->id() == id)
                return each;
        }
        return nullptr;
    }
};

}  // namespace

class TestMemoInboxSelection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyOwnMemosAreSelected();
    void bulkDeleteGoesOnAfterAFailure();
    void bulkDeleteWithoutCandidatesAsksNothing();
    void dismissedDialogDeletesNothing();
    void secondBulkDeleteIsRefusedWhileOneRuns();
    void completionOffersUndo();
    void undoDoesNothingOnceThePageIsGone();
    void failedCompletionShowsTheError();
};

void TestMemoInboxSelection::onlyOwnMemosAreSelected()
{
    Fixture f;
    // p1 belongs to the partner, so neither starting with it nor toggling it has an effect.
    f.selection->startSelection(*f.memo("p1"));
    QVERIFY(f.selected().isEmpty());
    f.selection->startSelection(*f.memo("m1"));
    f.selection->toggleSelection(*f.memo("m2"));
    f.selection->toggleSelection(*f.memo("p1"));
    QCOMPARE(f.selected(), (QSet<QString>{"m1", "m2"}));
    // Starting again replaces the selection: {m1, m2} becomes {m3}, not {m1, m2, m3}.
    f.selection->startSelection(*f.memo("m3"));
    QCOMPARE(f.selected(), QSet<QString>{"m3"});
    f.selection->toggleSelection(*f.memo("m3"));
    QVERIFY(f.selected().isEmpty());
}

void TestMemoInboxSelection::bulkDeleteGoesOnAfterAFailure()
{
    Fixture f;
    f.select({"m1", "m2", "m3", "p1"});
    f.store.failing.insert("deleteMemo m2");
    awaitTask(f.selection->deleteSelectedMemos());
    // Four ids are selected but the question says 3, because p1 is left out before asking.
    QCOMPARE(f.lastQuestion, QStringLiteral("선택한 메모 3개를 삭제할까요?"));
    QCOMPARE(f.store.calls, (QStringList{"deleteMemo m1", "deleteMemo m2", "deleteMemo m3"}));
    // m1 and m3 leave once deleted and p1 is dropped as foreign; only the failed m2 stays, ready
    // for a second try.
    QCOMPARE(f.selected(), QSet<QString>{"m2"});
    QCOMPARE(f.bars.current()->text, QStringLiteral("메모 2개를 삭제하고 1개는 처리하지 못했습니다."));
    QCOMPARE(f.bars.current()->durationMs, 3000);

    f.store.failing.clear();
    awaitTask(f.selection->deleteSelectedMemos());
    QCOMPARE(f.bars.current()->text, QStringLiteral("메모 1개를 삭제했습니다."));
    QVERIFY(f.selected().isEmpty());
}

void TestMemoInboxSelection::bulkDeleteWithoutCandidatesAsksNothing()
{
    Fixture f;
    // "gone" is not in the store and p1 is the partner's, which leaves no candidate: the selection
    // is emptied without a question.
    f.select({"gone", "p1"});
    awaitTask(f.selection->deleteSelectedMemos());
    QCOMPARE(f.questions, 0);
    QVERIFY(f.selected().isEmpty());
    QVERIFY(f.store.calls.isEmpty());
}

void TestMemoInboxSelection::dismissedDialogDeletesNothing()
{
    Fixture f;
    f.answer = false;
    f.select({"m1"});
    awaitTask(f.selection->deleteSelectedMemos());
    QCOMPARE(f.questions, 1);
    QVERIFY(f.store.calls.isEmpty());
    QCOMPARE(f.selected(), QSet<QString>{"m1"});
}

void TestMemoInboxSelection::secondBulkDeleteIsRefusedWhileOneRuns()
{
    Fixture f;
    ScreensCallGate gate;
    // The gate holds the first deletion inside the store call, so it is still running when the
    // second is asked for.
    f.store.gate = &gate;
    f.select({"m1"});
    QCoro::Task<> first = f.selection->deleteSelectedMemos();
    QTRY_VERIFY(f.selection->isDeleting());
    // This has to return while the gate is still closed; a second run that queued behind the first
    // would never end here.
    awaitTask(f.selection->deleteSelectedMemos());
    QCOMPARE(f.questions, 1);
    gate.open();
    awaitTask(std::move(first));
    QVERIFY(!f.selection->isDeleting());
    QCOMPARE(f.store.calls, QStringList{"deleteMemo m1"});
}

void TestMemoInboxSelection::completionOffersUndo()
{
    Fixture f;
    // A partner's memo can be completed, unlike selecting or deleting, which are limited to one's
    // own.
    awaitTask(f.selection->completeMemo("p1"));
    const MessageBarEntry* bar = f.bars.current();
    QVERIFY(bar);
    QCOMPARE(bar->text, QStringLiteral("메모를 완료했습니다."));
    QCOMPARE(bar->actionLabel, QStringLiteral("실행 취소"));
    QCOMPARE(bar->durationMs, 4000);
    f.bars.triggerAction();
    // triggerAction returns no task to await, so the log is polled until the reopen call shows up.
    QTRY_COMPARE(f.store.calls, (QStringList{"markDone p1", "reopen p1"}));
}

void TestMemoInboxSelection::undoDoesNothingOnceThePageIsGone()
{
    Fixture f;
    awaitTask(f.selection->completeMemo("m1"));
    // The bar outlives the selection, and its action must then do nothing rather than reach into a
    // destroyed object.
    f.selection.reset();
    f.bars.triggerAction();
    // A call that must not happen cannot be polled for; the wait gives a wrongly started reopen
    // time to appear in the log.
    QTest::qWait(10);
    QCOMPARE(f.store.calls, QStringList{"markDone m1"});
}

void TestMemoInboxSelection::failedCompletionShowsTheError()
{
    Fixture f;
    f.store.failing.insert("markDone m1");
    awaitTask(f.selection->completeMemo("m1"));
    QCOMPARE(f.errors.size(), 1);
    // A failure goes to the error callback alone; no bar appears, hence no undo for a completion
    // that did not happen.
    QCOMPARE(f.bars.count(), 0);
    f.store.failing.insert("reopen m1");
    awaitTask(f.selection->reopenMemo("m1"));
    QCOMPARE(f.errors.size(), 2);
}

QTEST_MAIN(TestMemoInboxSelection)
#include "tst_memo_inbox_selection.moc"
