/*
 * Runs the memo composer's sending, photo picking and date choice against a fake store and a fake
 * picker. The text and the draft live in the page state, which the flow reads when it sends and
 * changes afterwards. Tests that need to act in the middle of a send put a gate in the store: the
 * task starts when called, stops at the gate, and finishes once the gate opens. Errors, message
 * bars and focus requests are collected by the fixture.
 */
#include "core/presentation/message_bar_model.h"
#include "await_task.h"
#include "core/util/app_failure.h"
#include "features/memos/presentation/page/memo_composer_flow.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"
#include "screens_fake_memo_store.h"
#include "screens_fake_picker.h"

#include <QTest>

#include <memory>

using namespace orsel;
using orsel::test::awaitTask;
using namespace orsel::test;

namespace {

// The flow works on the store, picker and state of this fixture and calls back into it through
// this. It is declared last so that it is destroyed before the things it uses.
struct Fixture {
    ScreensFakeMemoStore store;
    ScreensFakePicker picker;
    MemoInboxPageState state{store, MemoInboxPageConfig{}};
    int focusRequests = 0;
    MessageBarModel bars;
    QStringList errors;
    // What the date question answers. Empty stands for a question closed without a choice.
    std::optional<DateChoice> dateChoice;
    std::unique_ptr<MemoComposerFlow> flow;

    Fixture()
    {
        MemoComposerFlow::Setup setup;
        setup.picker = &picker;
        setup.chooseDate = [this](OptionalDateTime, OptionalDateTime) -> QCoro::Task<std::optional<DateChoice>> {
            co_return dateChoice;
        };
        setup.messageBars = [this] { return &bars; };
        setup.showError = [this](const std::exception& error) { errors.append(describeError(error)); };
        flow = std::make_unique<MemoComposerFlow>(store, state, std::move(setup));
        QObject::connect(flow.get(), &MemoComposerFlow::composerFocusRequested, [this] { ++focusRequests; });
    }

    // Replaces the whole text, so a test that adds words during a send has to pass the old words
    // again.
    void type(const QString& next) { state.composerDocument()->setPlainText(next); }
    [[nodiscard]] QString text() { return state.composerDocument()->toPlainText(); }
    [[nodiscard]] MemoEditorDraftPtr draft() const { return state.memoDraft(); }
    void setDraft(MemoEditorDraftPtr next) { state.setMemoDraft(std::move(next)); }
};

}  // namespace

class TestMemoComposerFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sendsTheTrimmedDraft_data();
    void sendsTheTrimmedDraft();
    void aSecondSendWhileOneRunsDoesNothing();
    void onlyWhatWasSentIsCleared();
    void failedSendKeepsEverything();
    void photosOfARunningSendAreNotDiscarded();
    void pickingRespectsTheLimit();
    void refusedPickShowsItsMessage();
    void dateChoiceAndCalendarDate();
};

void TestMemoComposerFlow::sendsTheTrimmedDraft_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("photos");
    QTest::addColumn<QString>("sent");

    QTest::newRow("korean") << QStringLiteral("  우유 사기\n") << 0 << QStringLiteral("우유 사기");
    QTest::newRow("emoji") << QStringLiteral("🎂 케이크") << 0 << QStringLiteral("🎂 케이크");
    QTest::newRow("spaces only") << QStringLiteral(" \n\t ") << 0 << QString();
    // A photo is enough to send: this memo goes out with empty content, while the row with spaces
    // alone and no photo is not sent.
    QTest::newRow("empty with a photo") << QString() << 1 << QString();
}

void TestMemoComposerFlow::sendsTheTrimmedDraft()
{
    QFETCH(QString, text);
    QFETCH(int, photos);
    QFETCH(QString, sent);
    Fixture f;
    f.type(text);
    if (photos > 0)
        f.setDraft(f.draft()->addAttachmentDrafts({stagedPhoto("a")}));
    awaitTask(f.flow->submitMemo());
    // With nothing to send the store is not called, and the typed spaces stay exactly as they were
    // rather than being trimmed in place.
    if (sent.isEmpty() && photos == 0) {
        QVERIFY(f.store.calls.isEmpty());
        QCOMPARE(f.text(), text);
        return;
    }
    QCOMPARE(f.store.addedMemos.size(), 1);
    QCOMPARE(f.store.addedMemos.first().content, sent);
    QCOMPARE(f.store.addedMemos.first().attachments.size(), photos);
    QVERIFY(f.text().isEmpty());
    QVERIFY(f.draft()->addedAttachments().isEmpty());
    QCOMPARE(f.focusRequests, 1);
}

void TestMemoComposerFlow::aSecondSendWhileOneRunsDoesNothing()
{
    Fixture f;
    ScreensCallGate gate;
    f.store.gate = &gate;
    f.type(QStringLiteral("한 번만"));
    QCoro::Task<> first = f.flow->submitMemo();
    // The task runs up to the gate as soon as it is called, so the flow is already sending before
    // anything is awaited.
    QVERIFY(f.flow->isSending());
    // Awaited while the gate is still closed: the second call has to return at once, because
    // waiting for the first would hang here.
    awaitTask(f.flow->submitMemo());
    gate.open();
    awaitTask(std::move(first));
    QCOMPARE(f.store.calls, QStringList{"addMemo"});
    QVERIFY(!f.flow->isSending());
}

void TestMemoComposerFlow::onlyWhatWasSentIsCleared()
{
    Fixture f;
    ScreensCallGate gate;
    f.store.gate = &gate;
    f.type(QStringLiteral("첫 메모"));
    f.setDraft(f.draft()->addAttachmentDrafts({stagedPhoto("sent")}));
    QCoro::Task<> send = f.flow->submitMemo();
    // The send is held at the gate with its own copy of text and photos. The new text begins with
    // the sent words, so after the send just those are cut off and the rest stays, including its
    // leading space. The photo added here stays too, while the sent one goes.
    f.type(QStringLiteral("첫 메모 그리고 다음"));
    f.setDraft(f.draft()->addAttachmentDrafts({stagedPhoto("later")}));
    gate.open();
    awaitTask(std::move(send));
    QCOMPARE(f.store.addedMemos.first().content, QStringLiteral("첫 메모"));
    QCOMPARE(f.text(), QStringLiteral(" 그리고 다음"));
    QCOMPARE(f.draft()->addedAttachments().size(), 1);
    QCOMPARE(f.draft()->addedAttachments().first().fileName, QStringLiteral("later.jpg"));
}

void TestMemoComposerFlow::failedSendKeepsEverything()
{
    Fixture f;
    // Makes the fake store fail the add. The error must arrive through showError, with text, dates
    // and photo kept for another try and no request for focus.
    f.store.failing.insert("addMemo");
    f.type(QStringLiteral("보관"));
    const DateTime due = DateTime::local(2026, 3, 7);
    f.setDraft(f.draft()
                   ->withSchedule(MemoSchedule{due, DateTime::local(2026, 3, 7, 7)})
                   ->addAttachmentDrafts({stagedPhoto("a")}));
    awaitTask(f.flow->submitMemo());
    QCOMPARE(f.errors, QStringList{"실패: addMemo"});
    QCOMPARE(f.text(), QStringLiteral("보관"));
    QCOMPARE(f.draft()->dueOn(), due);
    QCOMPARE(f.draft()->addedAttachments().size(), 1);
    QCOMPARE(f.focusRequests, 0);
    // The list of photos in flight has to be emptied after a failure as well, or removing one
    // later would still be treated as part of a send.
    QVERIFY(f.flow->attachmentsBeingSent().isEmpty());
}

void TestMemoComposerFlow::photosOfARunningSendAreNotDiscarded()
{
    Fixture f;
    ScreensCallGate gate;
    f.store.gate = &gate;
    f.setDraft(f.draft()->addAttachmentDrafts({stagedPhoto("a"), stagedPhoto("b")}));
    QCoro::Task<> send = f.flow->submitMemo();
    QCOMPARE(f.flow->attachmentsBeingSent().size(), 2);
    // Takes the photo out of the draft while the running send still needs it, so it must not be
    // handed to the picker for discarding.
    f.flow->removeMemoImage(0);
    // Discarding runs on its own after removeMemoImage returns. The short wait gives a wrong
    // discard time to show up before the list is checked.
    QTest::qWait(5);
    QVERIFY(f.picker.discarded.isEmpty());
    gate.open();
    awaitTask(std::move(send));
    QVERIFY(f.flow->attachmentsBeingSent().isEmpty());

    // The finished send left the draft without photos, so c, d and e take the places 0, 1 and 2,
    // and removing place 1 discards d.
    f.setDraft(f.draft()->addAttachmentDrafts({stagedPhoto("c"), stagedPhoto("d"), stagedPhoto("e")}));
    f.flow->removeMemoImage(1);
    QTRY_COMPARE(f.picker.discarded.size(), 1);
    QCOMPARE(f.picker.discarded.first().fileName, QStringLiteral("d.jpg"));
    QCOMPARE(f.draft()->addedAttachments().size(), 2);
    // A place beyond the end is ignored and changes nothing.
    f.flow->removeMemoImage(5);
    QCOMPARE(f.draft()->addedAttachments().size(), 2);
}

void TestMemoComposerFlow::pickingRespectsTheLimit()
{
    Fixture f;
    f.setDraft(f.draft()->addAttachmentDrafts({stagedPhoto("a")}));
    // One photo is attached and the limit is three, so the picker is asked for two. It returns
    // five all the same, and the flow takes the first two and tells the user that the rest were
    // left out.
    f.picker.nextResult.drafts = {stagedPhoto("1"), stagedPhoto("2"), stagedPhoto("3"), stagedPhoto("4"),
                                  stagedPhoto("5")};
    awaitTask(f.flow->pickMemoImages());
    QCOMPARE(f.picker.requested, QList<int>{2});
    QCOMPARE(f.draft()->addedAttachments().size(), 3);
    QCOMPARE(f.bars.current()->text, QStringLiteral("사진은 최대 3장까지 첨부할 수 있어 앞에서부터 추가했어요."));
    QCOMPARE(f.bars.current()->durationMs, 3000);
    // The draft is full now, so the picker is not opened again and the number of requests stays at
    // one.
    awaitTask(f.flow->pickMemoImages());
    QCOMPARE(f.picker.requested.size(), 1);
}

void TestMemoComposerFlow::refusedPickShowsItsMessage()
{
    Fixture f;
    f.picker.refusal = QStringLiteral("20MB 이하의 사진만 첨부할 수 있어요.");
    awaitTask(f.flow->pickMemoImages());
    QCOMPARE(f.errors, QStringList{"20MB 이하의 사진만 첨부할 수 있어요."});
    QVERIFY(f.draft()->addedAttachments().isEmpty());
}

void TestMemoComposerFlow::dateChoiceAndCalendarDate()
{
    Fixture f;
    f.dateChoice = DateChoice{false, DateTime::local(2026, 5, 3), DateTime::local(2026, 5, 2, 21)};
    awaitTask(f.flow->chooseDate());
    QCOMPARE(f.draft()->remindAt(), DateTime::local(2026, 5, 2, 21));
    // Closing the question without a choice keeps the date set before; it does not clear it.
    f.dateChoice.reset();
    awaitTask(f.flow->chooseDate());
    QCOMPARE(f.draft()->dueOn(), DateTime::local(2026, 5, 3));

    // A date taken from the calendar replaces the due date and drops the reminder, which belonged
    // to the old date.
    f.flow->useCalendarDateForMemo(DateTime::local(2026, 6, 9));
    QCOMPARE(f.draft()->dueOn(), DateTime::local(2026, 6, 9));
    QVERIFY(!f.draft()->remindAt());
    QCOMPARE(f.bars.current()->text, QStringLiteral("6월 9일로 지정했어요."));
    QCOMPARE(f.bars.current()->durationMs, 2000);

    // The first value set to true asks for the date to be removed, which differs from the empty
    // answer above.
    f.dateChoice = DateChoice{true, std::nullopt, std::nullopt};
    awaitTask(f.flow->chooseDate());
    QVERIFY(!f.draft()->dueOn());
}

QTEST_MAIN(TestMemoComposerFlow)
#include "tst_memo_composer_flow.moc"
