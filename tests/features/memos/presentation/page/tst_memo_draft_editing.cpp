/*
 * Checks how draft editing deals with answers that come late, after the draft has changed or the
 * screen has gone. The date question and the picker are both held open by pending results, so a
 * test starts a task, changes something, and then completes the answer. What the screen is told is
 * written to one list of strings in order, which also shows what it was not told. The draft state
 * belongs to the fixture and outlives the screen, so it can still be examined afterwards.
 */
#include "features/memos/presentation/page/memo_draft_editing.h"
#include "await_task.h"
#include "core/presentation/pending_result.h"
#include "core/util/app_failure.h"
#include "screens_fake_picker.h"
#include "task_failure.h"

#include <QTest>

#include <memory>

using namespace orsel;
using namespace orsel::test;

namespace {

// A picker that answers only when the test says so, with photos or with a failure.
class HeldPicker final : public MemoAttachmentPicker {
public:
    PendingResult<MemoAttachmentPickResult> answer;
    // Has to be set before the answer is completed, since pickImages looks at it when it resumes.
    std::exception_ptr failure;
    QList<MemoAttachmentDraft> discarded;

    QCoro::Task<MemoAttachmentPickResult> pickImages(int) override
    {
        std::optional<MemoAttachmentPickResult> result = co_await answer;
        if (failure)
            std::rethrow_exception(failure);
        // An answer completed without a value counts as a pick with no photos.
        co_return result.value_or(MemoAttachmentPickResult{});
    }
    QCoro::Task<> discardDrafts(QList<MemoAttachmentDraft> drafts) override
    {
        discarded.append(drafts);
        co_return;
    }
    QCoro::Task<> clearAllDrafts() override { co_return; }
};

struct Fixture {
    // A plain object whose lifetime stands for the screen's. It is held by pointer so that a test
    // can destroy it halfway.
    std::unique_ptr<QObject> screen = std::make_unique<QObject>();
    HeldPicker picker;
    PendingResult<DateChoice> dateAnswer;
    MemoDraftState state{MemoEditorDraft::create({QStringLiteral("장보기"), std::nullopt, std::nullopt, {}, {}})};
    QStringList heard;
    std::unique_ptr<MemoDraftEditing> editing;

    // Without answersFailures the onPickFailed callback stays unset, and a failure other than a
    // refusal then has to reach whoever awaits the pick.
    explicit Fixture(bool answersFailures = true)
    {
        MemoDraftEditing::Setup setup;
        setup.screen = screen.get();
        setup.chooseDate = [this](OptionalDateTime, OptionalDateTime) -> QCoro::Task<std::optional<DateChoice>> {
            // Suspends until the test completes dateAnswer, which keeps the question open for as
            // long as a test needs.
            co_return co_await dateAnswer;
        };
        setup.dismissFocus = [this] { heard.append(QStringLiteral("focus dismissed")); };
        setup.picker = &picker;
        setup.onPickRefused = [this](const MemoAttachmentPickException& error) {
            heard.append(QStringLiteral("refused: ") + error.message());
        };
        if (answersFailures)
            setup.onPickFailed = [this](const std::exception& error) {
                heard.append(QStringLiteral("failed: ") + describeError(error));
            };
        setup.onPickLimitReached = [this] { heard.append(QStringLiteral("limit")); };
        editing = std::make_unique<MemoDraftEditing>(state, std::move(setup));
    }

    [[nodiscard]] const MemoEditorDraftPtr& draft() const { return state.draft(); }

    // The screen goes, and its helper with it, while an answer is still out.
    void closeScreen()
    {
        editing.reset();
        screen.reset();
    }
};

}  // namespace

class TestMemoDraftEditing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersChangeTheDraftAsItIsThen();
    void answersAfterTheScreenWentChangeNothing();
    void pickFailuresGoWhereTheScreenSays_data();
    void pickFailuresGoWhereTheScreenSays();
};

void TestMemoDraftEditing::answersChangeTheDraftAsItIsThen()
{
    Fixture f;
    QCoro::Task<> date = f.editing->chooseDate();
    // The text changes while the question is open. The answer must be applied to this newer draft;
    // one kept from the start of the question would bring the old text back.
    f.state.setDraft(f.draft()->withContent(QStringLiteral("장보기 🛒 우유")));
    f.dateAnswer.complete(DateChoice{false, DateTime::local(2026, 5, 3), DateTime::local(2026, 5, 2, 21)});
    awaitTask(std::move(date));
    QCOMPARE(f.draft()->content(), QStringLiteral("장보기 🛒 우유"));
    QCOMPARE(f.draft()->remindAt(), DateTime::local(2026, 5, 2, 21));

    QCoro::Task<> pick = f.editing->pickImages();
    // The same for photos: the text is emptied while the picker is open, and the result has to
    // keep the empty text and the due date from the first half along with the new photo.
    f.state.setDraft(f.draft()->withContent(QString()));
    f.picker.answer.complete(MemoAttachmentPickResult{{stagedPhoto("a")}, true});
    awaitTask(std::move(pick));
    QCOMPARE(f.draft()->addedAttachments().size(), 1);
    QVERIFY(f.draft()->content().isEmpty());
    QCOMPARE(f.draft()->dueOn(), DateTime::local(2026, 5, 3));
    // The focus is dismissed by the date question and not by the pick, so it is heard once. The
    // limit message comes from the true in the pick result.
    QCOMPARE(f.heard, (QStringList{"focus dismissed", "limit"}));
}

void TestMemoDraftEditing::answersAfterTheScreenWentChangeNothing()
{
    Fixture f;
    const MemoEditorDraftPtr before = f.draft();
    QCoro::Task<> date = f.editing->chooseDate();
    QCoro::Task<> pick = f.editing->pickImages();
    // Both questions are open at this point, so each task resumes with its screen already gone.
    f.closeScreen();
    f.dateAnswer.complete(DateChoice{false, DateTime::local(2026, 5, 3), std::nullopt});
    f.picker.answer.complete(MemoAttachmentPickResult{{stagedPhoto("a"), stagedPhoto("b")}, true});
    awaitTask(std::move(date));
    awaitTask(std::move(pick));
    // The draft must still be the one from before. The pick also reported its limit, yet nothing
    // but the earlier loss of focus was heard.
    QCOMPARE(f.draft(), before);
    QCOMPARE(f.heard, QStringList{"focus dismissed"});
    // The photos were staged for a screen that is gone: nobody else would delete them.
    QCOMPARE(f.picker.discarded.size(), 2);
}

void TestMemoDraftEditing::pickFailuresGoWhereTheScreenSays_data()
{
    QTest::addColumn<bool>("refusal");
    QTest::addColumn<bool>("answersFailures");
    QTest::addColumn<bool>("screenGone");
    QTest::addColumn<QStringList>("heard");
    QTest::addColumn<bool>("passedOn");

    // A refusal goes to its own callback and is not passed on, whether or not other failures are
    // answered. Another failure goes to onPickFailed if that is set and otherwise to the awaiting
    // caller. Once the screen is gone the callbacks stay silent, but a failure nobody was set to
    // answer is still passed on.
    const QString refusal = QStringLiteral("JPG, PNG, WEBP 형식의 사진만 첨부할 수 있습니다.");
    QTest::newRow("refusal") << true << true << false << QStringList{"refused: " + refusal} << false;
    QTest::newRow("refusal, other failures passed on")
        << true << false << false << QStringList{"refused: " + refusal} << false;
    QTest::newRow("refusal after the screen went") << true << true << true << QStringList{} << false;
    QTest::newRow("other failure answered") << false << true << false << QStringList{"failed: 폴더 🙂"} << false;
    QTest::newRow("other failure passed on") << false << false << false << QStringList{} << true;
    QTest::newRow("other failure after the screen went") << false << true << true << QStringList{} << false;
    QTest::newRow("other failure passed on after the screen went") << false << false << true << QStringList{} << true;
}

void TestMemoDraftEditing::pickFailuresGoWhereTheScreenSays()
{
    QFETCH(bool, refusal);
    QFETCH(bool, answersFailures);
    QFETCH(bool, screenGone);
    QFETCH(QStringList, heard);
    QFETCH(bool, passedOn);

    Fixture f(answersFailures);
    f.picker.failure = refusal ? std::make_exception_ptr(MemoAttachmentPickException(
                                     QStringLiteral("JPG, PNG, WEBP 형식의 사진만 첨부할 수 있습니다.")))
                               : std::make_exception_ptr(AppFailure(QStringLiteral("폴더 🙂")));
    QCoro::Task<> pick = f.editing->pickImages();
    if (screenGone)
        f.closeScreen();
    // Completed without a value: the picker resumes, finds the failure and throws it.
    f.picker.answer.complete();
    const std::exception_ptr failure = waitForFailure(std::move(pick));
    // When nothing was thrown the helper gives the text for no failure, so one comparison covers
    // both the rows that pass the failure on and those that do not.
    QCOMPARE(failureMessage<AppFailure>(failure),
             passedOn ? QStringLiteral("폴더 🙂") : QStringLiteral("<no failure>"));
    QCOMPARE(f.heard, heard);
}

QTEST_MAIN(TestMemoDraftEditing)
#include "tst_memo_draft_editing.moc"
