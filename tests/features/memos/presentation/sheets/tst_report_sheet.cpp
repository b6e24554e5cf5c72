/*
 * Drives the report sheet through real widgets, from choosing a reason and typing details to the
 * draft that its caller receives. OpenSheet shows the sheet over a window and holds the coroutine
 * that ends with a ReportDraft, or with nothing when the sheet is cancelled or dismissed. A test
 * acts on the sheet first and asks for the result afterwards, since the coroutine waits for the
 * sheet to close. The limit on details is tested on a bare ReportSheet, without window or host,
 * and the conversion of drafts needs no widget at all.
 */
#include "core/presentation/overlay_host.h"
#include "features/memos/presentation/sheets/report_reason_tile.h"
#include "features/memos/presentation/sheets/report_sheet.h"
#include "await_task.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace orsel;
using orsel::test::awaitTask;

Q_DECLARE_METATYPE(orsel::ModerationReportReason)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A window with an overlay host, and the report sheet opened over it.
struct OpenSheet {
    // Declared before the task so that it is destroyed after it. The host is a child of the window
    // and goes with it.
    QWidget window;
    OverlayHost* host = nullptr;
    std::optional<QCoro::Task<std::optional<ReportDraft>>> task;

    // The host must exist before the sheet is shown, because the sheet opens as a layer on it. The
    // task is kept without being awaited, which leaves the test free to work on the open sheet.
    explicit OpenSheet(ReportSheetOptions options = ReportSheetOptions::memo())
    {
        window.resize(420, 760);
        host = new OverlayHost(&window);
        window.show();
        task.emplace(showReportSheet(&window, std::move(options)));
    }
    // A sheet still open is dismissed and its task let to end before the window goes.
    ~OpenSheet()
    {
        // No task means that the test has already taken the result. A failed check returns early
        // from the test function, and then the cleanup below does the closing.
        if (!task)
            return;
        while (host->dismissTop()) {
        }
        (void)result();
    }

    // Looked up afresh on each call, and null once the sheet is gone. The helpers below
    // dereference it, so use them while the sheet is open.
    [[nodiscard]] ReportSheet* sheet() const { return host->findChild<ReportSheet*>(); }
    [[nodiscard]] QPushButton* submit() const { return sheet()->findChild<QPushButton*>("submitReport"); }
    // The tile is found by its object name, which is a fixed prefix and the reason's rpc value, as
    // in reportReason-illegal.
    [[nodiscard]] ReportReasonTile* tile(const QString& rpcValue) const
    {
        return sheet()->findChild<ReportReasonTile*>(QStringLiteral("reportReason-") + rpcValue);
    }
    // Waits for the sheet to end and hands over its draft. It can be called once, as it takes the
    // task away; emptying the member before the wait tells the destructor that nothing is left to
    // close.
    std::optional<ReportDraft> result()
    {
        auto running = std::move(*task);
        task.reset();
        return awaitTask(std::move(running));
    }
};

QString repeated(const QString& piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

}  // namespace

class TestReportSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheTitleAndTheReasonsInOrder();
    void anyReasonEnablesTheReport_data();
    void anyReasonEnablesTheReport();
    void submitsTheReasonAndTheTrimmedDetails_data();
    void submitsTheReasonAndTheTrimmedDetails();
    void detailsStopAtFiveHundredCharacters_data();
    void detailsStopAtFiveHundredCharacters();
    void detailsGrowFromThreeToFiveLines();
    void cancelledOrDismissedGivesNothing_data();
    void cancelledOrDismissedGivesNothing();
    void draftsBecomeReports();
};

void TestReportSheet::showsTheTitleAndTheReasonsInOrder()
{
    OpenSheet open(ReportSheetOptions::member());
    QVERIFY(open.sheet());
    QCOMPARE(open.sheet()->findChild<QLabel*>("reportSheetTitle")->text(), QStringLiteral("사용자 신고"));
    QCOMPARE(ReportSheetOptions::memo().title, QStringLiteral("이 메모 신고"));
    QStringList keys;
    QStringList labels;
    // findChildren follows the order of the child widgets, so both lists also check the sequence
    // of the reasons and not just their presence.
    for (const ReportReasonTile* tile : open.sheet()->findChildren<ReportReasonTile*>()) {
        keys << tile->objectName();
        labels << tile->text();
    }
    QCOMPARE(keys, QStringList({"reportReason-inappropriate", "reportReason-harassment", "reportReason-illegal",
                                "reportReason-other"}));
    QCOMPARE(labels, QStringList({"불쾌하거나 부적절한 내용", "괴롭힘 또는 위협", "불법 정보 또는 행위", "기타"}));
    auto* details = open.sheet()->findChild<QPlainTextEdit*>("reportDetailsInput");
    QCOMPARE(details->placeholderText(), QStringLiteral("필요한 내용을 적어주세요. (선택)"));
    QCOMPARE(open.sheet()->findChild<QLabel*>("reportDetailsCounter")->text(), QStringLiteral("0/500"));
    // The sheet stands on the bottom edge, as high as its content.
    const QWidget* surface = open.host->findChild<QWidget*>("bottomSheetSurface");
    // The surface has to be on screen before its geometry means anything, so the test polls for it
    // instead of checking at once.
    QTRY_VERIFY(surface->isVisible());
    QCOMPARE(surface->geometry().bottom(), open.window.rect().bottom());
    QVERIFY(surface->height() < open.window.height());
    QVERIFY(surface->height() >= open.sheet()->sizeHint().height());
}

void TestReportSheet::anyReasonEnablesTheReport_data()
{
    QTest::addColumn<QString>("rpcValue");
    QTest::addColumn<ModerationReportReason>("reason");
    // Ties the text used in the tile's object name to the enum value that the sheet should report
    // once that tile is clicked.
    QTest::newRow("inappropriate") << "inappropriate" << ModerationReportReason::inappropriate;
    QTest::newRow("harassment") << "harassment" << ModerationReportReason::harassment;
    QTest::newRow("illegal") << "illegal" << ModerationReportReason::illegal;
    QTest::newRow("other") << "other" << ModerationReportReason::other;
}

void TestReportSheet::anyReasonEnablesTheReport()
{
    QFETCH(QString, rpcValue);
    QFETCH(ModerationReportReason, reason);
    OpenSheet open;
    QVERIFY(!open.submit()->isEnabled());
    // Pressing the disabled button closes nothing.
    open.sheet()->submit();
    // The call above goes straight to the sheet, since a click on a disabled button would not get
    // that far. The sheet itself therefore has to refuse while no reason is chosen, and its layer
    // stays open.
    QCOMPARE(open.host->layerCount(), 1);

    QTest::mouseClick(open.tile(rpcValue), Qt::LeftButton);
    QVERIFY(open.submit()->isEnabled());
    QCOMPARE(open.sheet()->selectedReason(), reason);
    // Compares each tile with the clicked one, so a second tile left selected fails just as a
    // missing selection does.
    for (const ReportReasonTile* tile : open.sheet()->findChildren<ReportReasonTile*>())
        QCOMPARE(tile->isSelected(), tile == open.tile(rpcValue));
    // Tapping the chosen reason again keeps it.
    QTest::mouseClick(open.tile(rpcValue), Qt::LeftButton);
    QCOMPARE(open.sheet()->selectedReason(), reason);
    QVERIFY(open.submit()->isEnabled());
}

void TestReportSheet::submitsTheReasonAndTheTrimmedDetails_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<QString>>("details");
    // Details that are empty or all whitespace arrive as no value, not as an empty string.
    // Otherwise whitespace is cut at both ends, while a line break inside the text is kept.
    QTest::newRow("nothing") << QString() << std::optional<QString>();
    QTest::newRow("only blanks") << QStringLiteral("   \n\t  ") << std::optional<QString>();
    QTest::newRow("trimmed") << QStringLiteral("  반복해서 욕설을 남겨요 \n")
                             << std::optional<QString>("반복해서 욕설을 남겨요");
    QTest::newRow("emoji and lines") << QStringLiteral("첫 줄\n둘째 줄 😡")
                                     << std::optional<QString>("첫 줄\n둘째 줄 😡");
}

void TestReportSheet::submitsTheReasonAndTheTrimmedDetails()
{
    QFETCH(QString, typed);
    QFETCH(std::optional<QString>, details);
    OpenSheet open;
    // Two reasons are clicked in turn to show that the later one replaces the first: the draft
    // must carry harassment.
    QTest::mouseClick(open.tile("illegal"), Qt::LeftButton);
    QTest::mouseClick(open.tile("harassment"), Qt::LeftButton);
    open.sheet()->detailsInput()->insertPlainText(typed);
    QTest::mouseClick(open.submit(), Qt::LeftButton);
    const std::optional<ReportDraft> draft = open.result();
    QVERIFY(draft);
    QCOMPARE(draft->reason, ModerationReportReason::harassment);
    QCOMPARE(draft->details, details);
    // The result can arrive while the layer is still closing, so its removal is waited for.
    QTRY_COMPARE(open.host->layerCount(), 0);
}

void TestReportSheet::detailsStopAtFiveHundredCharacters_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("after");
    // One text sits exactly at the limit and the other one character below it, so the rows cover
    // both a refused insertion and one that fits in part.
    const QString full = repeated(QStringLiteral("가"), 500);
    const QString almost = repeated(QStringLiteral("a"), 499);
    QTest::newRow("typed at the end") << full << 500 << 0 << "key" << QStringLiteral("b") << full;
    // An insertion in the middle of a full text is refused. It must not push the last character
    // out to make room.
    QTest::newRow("typed in the middle") << full << 10 << 0 << "key" << QStringLiteral("다") << full;
    QTest::newRow("Enter at the limit") << full << 500 << 0 << "key" << QStringLiteral("\r") << full;
    // The selected character leaves as the new one enters, 500 - 1 + 1 = 500, so a full input
    // still accepts a replacement.
    QTest::newRow("typed over a selection")
        << full << 0 << 1 << "key" << QStringLiteral("b") << QStringLiteral("b") + full.mid(1);
    QTest::newRow("Backspace at the limit") << full << 500 << 0 << "key" << QStringLiteral("\b") << full.left(499);
    // One place is free and two characters come in. The first is kept and the rest cut, instead of
    // the whole insertion being refused.
    QTest::newRow("composed past the limit")
        << almost << 499 << 0 << "input method" << QStringLiteral("한글") << almost + QStringLiteral("한");
    QTest::newRow("pasted past the limit")
        << almost << 499 << 0 << "paste" << QStringLiteral("xyz") << almost + QStringLiteral("x");
    QTest::newRow("pasted into an empty input")
        << QString() << 0 << 0 << "paste" << repeated(QStringLiteral("나"), 600) << repeated(QStringLiteral("나"), 500);
    // A skin-toned thumb is one character of the count, though four code units.
    QTest::newRow("emoji as the 500th") << almost << 499 << 0 << "paste" << QStringLiteral("👍🏽👍🏽")
                                        << almost + QStringLiteral("👍🏽");
}

// The 501st character cannot get into the details, however it comes.
void TestReportSheet::detailsStopAtFiveHundredCharacters()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(int, selected);
    QFETCH(QString, how);
    QFETCH(QString, inserted);
    QFETCH(QString, after);
    // A sheet that is not shown is enough here, because the events are sent directly to the input
    // and need no keyboard focus.
    ReportSheet sheet(ReportSheetOptions::memo());
    ReportDetailsInput* input = sheet.detailsInput();
    input->setPlainText(before);
    // textCursor() returns a copy, so the selection takes effect with setTextCursor(). The first
    // position sets the anchor and the second extends from it; with selected at 0 it is a plain
    // cursor.
    QTextCursor place = input->textCursor();
    place.setPosition(cursor);
    place.setPosition(cursor + selected, QTextCursor::KeepAnchor);
    input->setTextCursor(place);
    if (how == u"key") {
        // Return and Backspace are recognised by their key codes, so they are sent as real keys.
        // Other characters travel as the text of a key event with an unknown key, which also works
        // for Hangul.
        if (inserted == u"\r") {
            QTest::keyClick(input, Qt::Key_Return);
        } else if (inserted == u"\b") {
            QTest::keyClick(input, Qt::Key_Backspace);
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, inserted);
            QApplication::sendEvent(input, &press);
        }
    } else if (how == u"input method") {
        // A commit string is how an input method delivers finished text. It reaches the input
        // without a key press, so a limit that watched keys alone would miss it.
        QInputMethodEvent composed;
        composed.setCommitString(inserted);
        QApplication::sendEvent(input, &composed);
    } else {
        QGuiApplication::clipboard()->setText(inserted);
        input->paste();
    }
    QCOMPARE(input->toPlainText(), after);
    // The counter follows the same measure as the limit, not the string's size. In the emoji row
    // the text has 499 + 4 = 503 code units, yet the counter must read 500/500.
    QCOMPARE(sheet.findChild<QLabel*>("reportDetailsCounter")->text(),
             QStringLiteral("%1/500").arg(reportDetailsLength(after)));
}

// The sheet grows with the details, so that up to five lines show without scrolling.
void TestReportSheet::detailsGrowFromThreeToFiveLines()
{
    OpenSheet open;
    ReportDetailsInput* input = open.sheet()->detailsInput();
    const QWidget* surface = open.host->findChild<QWidget*>("bottomSheetSurface");
    const QScrollBar* sheetScroll = open.sheet()->findChild<QScrollArea*>()->verticalScrollBar();
    QTRY_VERIFY(surface->isVisible());
    // Both heights are taken once the sheet is visible and serve as the baseline. Two lines of
    // text must not shrink the input below its three-line height.
    const int threeLines = input->height();
    const int sheetHeight = surface->height();
    input->setPlainText(QStringLiteral("한 줄\n두 줄"));
    QCOMPARE(input->height(), threeLines);

    const int line = reportDetailsLineHeight(input->font());
    input->setPlainText(QStringLiteral("1\n2\n3\n4\n5"));
    // Five lines are two more than the starting three, so the input grows by exactly two line
    // heights. The surface follows through its layout a little later, hence the polling.
    QCOMPARE(input->height(), threeLines + 2 * line);
    QTRY_VERIFY(surface->height() >= sheetHeight + 2 * line);
    QTRY_VERIFY(!input->verticalScrollBar()->isVisible());
    QVERIFY(!sheetScroll->isVisible());

    // Past five lines the input scrolls and the sheet stays.
    input->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7"));
    // Seven lines give the same height as five. The input's own scroll bar takes the overflow, and
    // the scroll area around the sheet must not start to scroll as well.
    QCOMPARE(input->height(), threeLines + 2 * line);
    QTRY_VERIFY(input->verticalScrollBar()->isVisible());
    QVERIFY(!sheetScroll->isVisible());
}

void TestReportSheet::cancelledOrDismissedGivesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("취소") << "cancel";
    QTest::newRow("tap outside") << "outside";
    QTest::newRow("back") << "back";
}

void TestReportSheet::cancelledOrDismissedGivesNothing()
{
    QFETCH(QString, how);
    OpenSheet open;
    // A reason and details are filled in first, so the sheet could be submitted. An empty result
    // then comes from the way it was closed and not from a missing choice.
    QTest::mouseClick(open.tile("other"), Qt::LeftButton);
    open.sheet()->detailsInput()->insertPlainText(QStringLiteral("보내지 않을 설명"));
    QSignalSpy submitted(open.sheet(), &ReportSheet::submitted);
    if (how == u"cancel") {
        QTest::mouseClick(open.sheet()->findChild<QPushButton*>("cancelReport"), Qt::LeftButton);
    } else if (how == u"outside") {
        auto* layer = open.host->findChild<QWidget*>("overlayLayer");
        // The sheet stands on the bottom edge, so a point 5 pixels below the top of the layer is
        // outside it and the click lands on the layer itself.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(layer->width() / 2, 5));
    } else {
        QVERIFY(open.host->dismissTop());
    }
    QVERIFY(!open.result());
    // The spy keeps its own record of signals, so it can still be read after the sheet has closed.
    QCOMPARE(submitted.count(), 0);
}

void TestReportSheet::draftsBecomeReports()
{
    // One draft serves both kinds of report: the reason and details are carried over unchanged,
    // and the caller supplies the ids of what is being reported.
    const ReportDraft draft{ModerationReportReason::illegal, QStringLiteral("도박 광고")};
    const MemoReport memo = draft.toMemoReport(QStringLiteral("memo-1"));
    QCOMPARE(memo.memoId, QStringLiteral("memo-1"));
    QCOMPARE(memo.reason, ModerationReportReason::illegal);
    QCOMPARE(memo.details, std::optional<QString>("도박 광고"));
    const UserReport user = draft.toUserReport(QStringLiteral("space-1"), QStringLiteral("user-2"));
    QCOMPARE(user.spaceId, QStringLiteral("space-1"));
    QCOMPARE(user.userId, QStringLiteral("user-2"));
    QCOMPARE(user.reason, ModerationReportReason::illegal);
    QCOMPARE(user.details, draft.details);
}

// Widgets and the clipboard need a full QApplication, which this main creates before the tests
// run.
QTEST_MAIN(TestReportSheet)
#include "tst_report_sheet.moc"
