/*
 * Drives the memo edit form through its public calls and checks what it hands to onSave, what it
 * asks of the photo picker and which staged photos it gives back. Most tests build a Fixture,
 * change the draft, await save() or pickImages(), and then read the lists the fixture and its fake
 * picker have recorded. Staged photos belong to the form until a save succeeds, so several tests
 * destroy the form on purpose to see them discarded. The last tests show the form in a window to
 * check its layout and the pixels it draws.
 */
#include "core/presentation/message_bar_model.h"
#include "features/memos/presentation/edit/memo_edit_form.h"
#include "features/memos/presentation/shared/memo_photo_decoder.h"
#include "screens_fake_picker.h"
#include "solid_photo.h"
#include "core/presentation/pending_result.h"
#include "await_task.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orsel;
using orsel::test::awaitTask;
using namespace orsel::test;

namespace {

// Builds a photo the memo already has, with its names derived from the id: p1 gives p1.jpg and
// space/memo/p1.jpg. The last two fields stay unset.
MemoAttachment photo(const QString& id)
{
    return MemoAttachment{id, id + ".jpg", "image/jpeg", "space/memo/" + id + ".jpg", std::nullopt, std::nullopt};
}

// The form keeps a pointer to picker, and its callbacks capture this, so a Fixture must stay where
// it was built. The form is declared last and is therefore destroyed first, while the picker and
// the bars still exist.
struct Fixture {
    ScreensFakePicker picker;
    MessageBarModel bars;
    QList<MemoEditResult> saves;
    // Read when a save runs, not when the form is built, so a test can change it after
    // construction.
    bool saveSucceeds = true;
    int cancels = 0;
    std::unique_ptr<MemoEditForm> form;

    explicit Fixture(QString content, QList<MemoAttachment> attachments = {}, OptionalDateTime remindAt = std::nullopt)
    {
        MemoEditForm::Setup setup;
        setup.content = std::move(content);
        // A due date is set only together with a reminder, and is then fixed at 7 March 2026, so a
        // reminder passed in should fall on that day.
        setup.dueOn = remindAt ? OptionalDateTime(DateTime::local(2026, 3, 7)) : std::nullopt;
        setup.remindAt = remindAt;
        setup.attachments = std::move(attachments);
        setup.picker = &picker;
        setup.onCancel = [this] { ++cancels; };
        setup.onSave = [this](MemoEditResult result) -> QCoro::Task<bool> {
            // The result is recorded before the outcome is returned, so a save that fails is
            // counted too.
            saves.append(result);
            co_return saveSucceeds;
        };
        auto services = std::make_shared<MemoScreenServices>();
        services->messageBars = [this] { return &bars; };
        services->photoDecoder = std::make_shared<MemoPhotoDecoder>();
        setup.services = std::move(services);
        form = std::make_unique<MemoEditForm>(std::move(setup));
    }

    QPushButton* saveButton() const { return form->findChild<QPushButton*>("saveEditedMemo"); }
    // Add buttons that are not hidden (the lone button and the strip's tile share the key).
    int addButtons() const
    {
        // isHidden() tells whether the button itself was hidden, so the count also works for a
        // form that was never shown. isVisible() would be false for every button there.
        int shown = 0;
        for (QPushButton* button : form->findChildren<QPushButton*>("addEditedMemoImage"))
            shown += button->isHidden() ? 0 : 1;
        return shown;
    }
};

// The middle of the tile with key, as the form draws it.
QColor tileMiddle(MemoEditForm& form, const QString& key)
{
    // A missing or unseen tile gives an invalid colour instead of a crash, so callers can retry
    // until the tile appears.
    auto* tile = form.findChild<QWidget*>(key);
    if (!tile || !tile->isVisible())
        return {};
    const QPoint middle = tile->mapTo(&form, tile->rect().center());
    // The grabbed image is in device pixels while middle is in widget units. At a ratio of 2, the
    // point (100, 50) is read at (200, 100).
    return form.grab().toImage().pixelColor(middle * form.devicePixelRatio());
}

}  // namespace

class TestMemoEditForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveFollowsTheDraft_data();
    void saveFollowsTheDraft();
    void photoLimits();
    void removingEveryPhotoShowsTheAddButton();
    void addedPhotosAreDiscardedUnlessSaved();
    void failedSaveThenCancelDiscardsStagedPhotos();
    void secondSaveWhileOneRunsIsRefused();
    void reminderSurvivesATextChange();
    void stagedPhotosDecodeOncePerFile();
    void lowPageScrollsTheFormAndKeepsItsPartsApart_data();
    void lowPageScrollsTheFormAndKeepsItsPartsApart();
};

void TestMemoEditForm::saveFollowsTheDraft_data()
{
    QTest::addColumn<int>("photos");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("saved");
    // An empty text may be saved as long as a photo remains. The next row has neither, so saving
    // is off.
    QTest::newRow("text cleared with a photo") << 1 << QString() << true << QString();
    QTest::newRow("text cleared without photos") << 0 << QString() << false << QString();
    // Only the outer white space is cut. The line break between the two words stays.
    QTest::newRow("trimmed korean") << 0 << QStringLiteral("  장보기\n우유  \n") << true
                                    << QStringLiteral("장보기\n우유");
    QTest::newRow("emoji") << 0 << QStringLiteral("🎉") << true << QStringLiteral("🎉");
}

void TestMemoEditForm::saveFollowsTheDraft()
{
    QFETCH(int, photos);
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    QFETCH(QString, saved);
    Fixture f(QStringLiteral("원래 메모"), photos ? QList<MemoAttachment>{photo("p1")} : QList<MemoAttachment>{});
    f.form->editor()->setPlainText(typed);
    QCOMPARE(f.saveButton()->isEnabled(), enabled);
    // save() is called even when the button is disabled, because the form itself must refuse an
    // empty draft and not rely on the button.
    awaitTask(f.form->save());
    if (!enabled) {
        QVERIFY(f.saves.isEmpty());
        return;
    }
    QCOMPARE(f.saves.size(), 1);
    QCOMPARE(f.saves.first().content, saved);
    QCOMPARE(f.saves.first().retainedAttachments.size(), photos);
}

void TestMemoEditForm::photoLimits()
{
    Fixture f(QStringLiteral("사진 두 장"), {photo("p1"), photo("p2")});
    // The memo holds two of at most three photos, so the form asks the picker for one. The fake
    // returns three all the same, and the form must keep one and tell the user about the limit.
    f.picker.nextResult.drafts = {stagedPhoto("a"), stagedPhoto("b"), stagedPhoto("c")};
    awaitTask(f.form->pickImages());
    QCOMPARE(f.picker.requested, QList<int>{1});
    QCOMPARE(f.form->draft()->addedAttachments().size(), 1);
    QCOMPARE(f.bars.current()->text, QStringLiteral("사진은 메모당 최대 3장까지 추가할 수 있어요."));
    QCOMPARE(f.bars.current()->durationMs, 4000);
    QTRY_COMPARE(f.addButtons(), 0);
    // With three photos there is no room left, so the picker must not be asked again and requested
    // keeps its single entry.
    awaitTask(f.form->pickImages());
    QCOMPARE(f.picker.requested.size(), 1);

    f.picker.refusal = QStringLiteral("지원하지 않는 형식이에요.");
    // Removing one makes room, so the form asks again and passes on the picker's refusal text. One
    // retained and one added photo remain, giving the count of 2.
    f.form->removeRetainedAt(0);
    awaitTask(f.form->pickImages());
    QCOMPARE(f.bars.current()->text, QStringLiteral("지원하지 않는 형식이에요."));
    QCOMPARE(f.form->draft()->attachmentCount(), 2);
}

void TestMemoEditForm::removingEveryPhotoShowsTheAddButton()
{
    Fixture f(QStringLiteral("글"), {photo("p1")});
    QVERIFY(f.form->findChild<QWidget*>("editExistingMemoImage-p1"));
    f.form->removeRetainedAt(0);
    // The tile may leave after the call returns, so its absence is awaited before the add buttons
    // are counted.
    QTRY_VERIFY(!f.form->findChild<QWidget*>("editExistingMemoImage-p1"));
    QCOMPARE(f.addButtons(), 1);
    awaitTask(f.form->save());
    QVERIFY(f.saves.first().retainedAttachments.isEmpty());
}

void TestMemoEditForm::addedPhotosAreDiscardedUnlessSaved()
{
    {
        Fixture f(QStringLiteral("취소"));
        f.picker.nextResult.drafts = {stagedPhoto("a")};
        awaitTask(f.form->pickImages());
        ScreensFakePicker& picker = f.picker;
        // Destroying the form without a save stands for leaving the editor. The discard may finish
        // after the destructor, so the count is polled. The picker belongs to the fixture and
        // outlives the form.
        f.form.reset();
        QTRY_COMPARE(picker.discarded.size(), 1);
    }
    {
        Fixture f(QStringLiteral("저장"));
        f.picker.nextResult.drafts = {stagedPhoto("a")};
        awaitTask(f.form->pickImages());
        awaitTask(f.form->save());
        QCOMPARE(f.saves.first().addedAttachments.size(), 1);
        f.form.reset();
        // A retried check for an empty list would pass at once, so the test waits a moment to give
        // a wrongly started discard time to show up.
        QTest::qWait(5);
        QVERIFY(f.picker.discarded.isEmpty());
    }
}

void TestMemoEditForm::failedSaveThenCancelDiscardsStagedPhotos()
{
    Fixture f(QStringLiteral("실패"));
    f.saveSucceeds = false;
    f.picker.nextResult.drafts = {stagedPhoto("a")};
    awaitTask(f.form->pickImages());
    awaitTask(f.form->save());
    // A failed save does not hand the staged photo over. It still belongs to the form, which must
    // discard it when destroyed.
    QVERIFY(!f.form->isSaved());
    f.form.reset();
    QTRY_COMPARE(f.picker.discarded.size(), 1);
}

void TestMemoEditForm::secondSaveWhileOneRunsIsRefused()
{
    // This test builds its own form because the fixture's onSave answers at once, while here the
    // first save has to stay open.
    ScreensFakePicker picker;
    int saves = 0;
    PendingResult<bool>* pending = nullptr;
    PendingResult<bool> result;
    pending = &result;
    MemoEditForm::Setup setup;
    setup.content = QStringLiteral("한 번");
    setup.picker = &picker;
    setup.onSave = [&saves, pending](MemoEditResult) -> QCoro::Task<bool> {
        ++saves;
        // The save is suspended here until complete() is called. An empty optional counts as a
        // failed save.
        const std::optional<bool> done = co_await *pending;
        co_return done.value_or(false);
    };
    MemoEditForm form(std::move(setup));
    // The task is kept rather than awaited, because awaiting it now would wait for a result that
    // is only given further down. The second save() must return on its own without reaching
    // onSave.
    QCoro::Task<> first = form.save();
    QVERIFY(form.isSaving());
    awaitTask(form.save());
    QCOMPARE(saves, 1);
    result.complete(true);
    awaitTask(std::move(first));
    QVERIFY(form.isSaved());
}

void TestMemoEditForm::reminderSurvivesATextChange()
{
    const DateTime reminder = DateTime::local(2026, 3, 7, 7);
    Fixture f(QStringLiteral("알림"), {}, reminder);
    f.form->editor()->setPlainText(QStringLiteral("알림 바뀜"));
    awaitTask(f.form->save());
    // Editing the text must leave the reminder at 07:00 untouched. Clearing the schedule
    // afterwards drops the due date and the reminder together.
    QCOMPARE(f.saves.first().remindAt, reminder);
    f.form->clearSchedule();
    QVERIFY(!f.form->draft()->dueOn());
    QVERIFY(!f.form->draft()->remindAt());
}

void TestMemoEditForm::lowPageScrollsTheFormAndKeepsItsPartsApart_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrolls");
    // The heights are the two ends to cover: at 684 everything must fit without scrolling, at 214
    // it must not.
    QTest::newRow("usual page") << 684 << false;
    QTest::newRow("smallest page under the title bar") << 214 << true;
}

void TestMemoEditForm::lowPageScrollsTheFormAndKeepsItsPartsApart()
{
    QFETCH(int, height);
    QFETCH(bool, scrolls);
    // The page holds the form as the detail page does: at its own size, whatever the form needs.
    QWidget page;
    Fixture f(QStringLiteral("주말 캠핑 준비물 챙기기 ⛺\n텐트, 침낭, 랜턴"), {photo("p1"), photo("p2")});
    f.form->setParent(&page);
    page.resize(360, height);
    // The page has no layout, so the form gets its size by hand and cannot push the page to grow.
    f.form->setGeometry(page.rect());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The field shows a few lines of the text, and the date row lies under the photos.
    QPlainTextEdit* editor = f.form->editor();
    const QFontMetrics metrics(editor->font());
    QVERIFY(editor->viewport()->height() >= 3 * metrics.lineSpacing());
    // On the usual page the editor must also take more than half the height, which is over 342 of
    // 684. The low page is excused from this.
    QVERIFY(scrolls || editor->height() > height / 2);
    const QWidget* strip =
        f.form->findChild<QWidget*>(QStringLiteral("editMemoImages"))->parentWidget()->parentWidget();
    const QWidget* date = f.form->findChild<QWidget*>(QStringLiteral("editMemoDateButton"));
    // Positions are mapped into the form, since the parts have different parents. The top of each
    // part must be at or below the bottom of the one above it, so touching edges pass.
    QVERIFY(date->mapTo(f.form.get(), QPoint(0, 0)).y() >= strip->mapTo(f.form.get(), QPoint(0, strip->height())).y());
    QVERIFY(strip->mapTo(f.form.get(), QPoint(0, 0)).y() >=
            editor->mapTo(f.form.get(), QPoint(0, editor->height())).y());
    // What the page cannot hold scrolls under the header.
    auto* body = f.form->findChild<QScrollArea*>(QStringLiteral("editMemoBodyScroll"));
    QVERIFY(body);
    // A scroll bar's maximum rises above zero only when the content is taller than the area
    // showing it.
    QCOMPARE(body->verticalScrollBar()->maximum() > 0, scrolls);
}

// Added photos are drawn from their staged files, decoded once: the strip rebuilt for a second
// photo shows the first as it was decoded, though its file now holds another picture.
void TestMemoEditForm::stagedPhotosDecodeOncePerFile()
{
    QTemporaryDir folder;
    const QString first = writeSolidPhoto(folder, QStringLiteral("첫 사진 🌊.png"), 0xFF2E86C1);
    const QString second = writeSolidPhoto(folder, QStringLiteral("둘째.png"), 0xFFE67E22);
    Fixture f(QStringLiteral("사진을 더해요"));
    // The form has to be on screen because tileMiddle() gives no colour for a tile that is not
    // visible.
    f.form->resize(420, 720);
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    f.picker.nextResult.drafts = {
        MemoAttachmentDraft{first, QStringLiteral("첫 사진 🌊.png"), QStringLiteral("image/png")}};
    awaitTask(f.form->pickImages());
    QTRY_VERIFY(drawsTone(tileMiddle(*f.form, QStringLiteral("editAddedMemoImage-0")), 0xFF2E86C1));

    // The same path now holds a black picture. If the form read the file again for the rebuilt
    // strip, the first tile would turn black.
    QVERIFY(!writeSolidPhoto(folder, QStringLiteral("첫 사진 🌊.png"), 0xFF000000).isEmpty());
    f.picker.nextResult.drafts = {MemoAttachmentDraft{second, QStringLiteral("둘째.png"), QStringLiteral("image/png")}};
    awaitTask(f.form->pickImages());
    // Waiting for the second tile proves that the strip has been rebuilt. Only then does the check
    // of the first tile, made without a retry, mean anything.
    QTRY_VERIFY(drawsTone(tileMiddle(*f.form, QStringLiteral("editAddedMemoImage-1")), 0xFFE67E22));
    QVERIFY(drawsTone(tileMiddle(*f.form, QStringLiteral("editAddedMemoImage-0")), 0xFF2E86C1));
}

QTEST_MAIN(TestMemoEditForm)
#include "tst_memo_edit_form.moc"
