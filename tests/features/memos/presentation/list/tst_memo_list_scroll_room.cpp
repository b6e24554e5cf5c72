#include "core/platform/fake_platform.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/root_stack.h"
#include "features/memos/memo_fixtures.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/memos/presentation/inbox/memo_inbox_screens.h"
#include "features/memos/presentation/page_window.h"
#include "screens_fake_memo_store.h"
#include "screens_fake_picker.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// Open memos of another member, new to the user (each with the emphasis dot), every third with a
// photo, and as many done ones; all due this month, so that the calendar's list holds them too.
QList<MemoPtr> longListOfMemos()
{
    QList<MemoPtr> memos;
    for (int i = 0; i < 24; ++i) {
        const bool done = i % 2 == 1;
        MemoFields fields = openMemoFields(QStringLiteral("m%1").arg(i), 24 - i);
        fields.content = i % 4 == 0 ? QStringLiteral("장보기 목록 — 우유, 달걀, 두부, 대파, 김 그리고 조금 더 긴 글 🛒")
                                    : QStringLiteral("메모 %1").arg(i);
        fields.dueOn = DateTime::local(2026, 3, 10 + i % 12);
        if (i % 3 == 0)
            fields.attachments.append(MemoAttachment{QStringLiteral("p%1").arg(i), QStringLiteral("p.jpg"),
                                                     QStringLiteral("image/jpeg"), QString(), std::nullopt,
                                                     std::nullopt});
        if (done) {
            fields.doneAt = fixtureTime(60);
            fields.doneBy = QStringLiteral("me");
        }
        memos.append(Memo::create(std::move(fields)));
    }
    return memos;
}

// The inbox page as the program shows it: the first route of a window, under the theme's style
// sheet.
struct ListPageFixture {
    FakeAppLifecycle lifecycle;
    FakeTimerFactory timers;
    ScreensFakePicker picker;
    ScreensFakeMemoStore store;
    QWidget window;
    RootStack* stack = new RootStack;
    QPointer<MemoInboxPage> page;

    ListPageFixture()
    {
        lifecycle.current = AppLifecycleState::resumed;
        MemoInboxPageConfig config;
        config.store = &store;
        config.attachmentPicker = &picker;
        config.ports.lifecycle = &lifecycle;
        config.ports.timers = &timers;
        config.ports.clock = [] { return fixtureTime(600); };
        config.ports.makeShareReceiver = FakeShareReceiver::maker();
        page = new MemoInboxPage(std::move(config));
        showAsFirstRoute(window, stack, page);
    }
};

// The shown widgets in the scroll area's content that reach under its vertical scroll bar.
QStringList widgetsUnderTheBar(const QScrollArea* scroll)
{
    const QScrollBar* bar = scroll->verticalScrollBar();
    const QRect barArea(bar->mapTo(scroll, QPoint(0, 0)), bar->size());
    const QRect viewport(scroll->viewport()->mapTo(scroll, QPoint(0, 0)), scroll->viewport()->size());
    QStringList found;
    for (const QWidget* each : scroll->widget()->findChildren<QWidget*>()) {
        if (!each->isVisible() || each->objectName().isEmpty())
            continue;
        const QRect area(each->mapTo(scroll, QPoint(0, 0)), each->size());
        // Rows scrolled out of sight may lie anywhere above or below; what counts is how far
        // right a widget reaches.
        if (area.right() >= barArea.left() || area.right() > viewport.right())
            found.append(QStringLiteral("%1 reaches to x=%2, the scroll bar starts at x=%3")
                             .arg(each->objectName())
                             .arg(area.right())
                             .arg(barArea.left()));
    }
    return found;
}

}  // namespace

class TestMemoListScrollRoom : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void nothingLiesUnderTheScrollBar_data();
    void nothingLiesUnderTheScrollBar();
};

void TestMemoListScrollRoom::initTestCase()
{
    // As the application entry does before it builds the window.
    applyAppTheme(*qApp, buildAppTheme());
}

void TestMemoListScrollRoom::nothingLiesUnderTheScrollBar_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("scrollKey");
    QTest::addColumn<QStringList>("mustShow");
    QTest::newRow("inbox") << 0 << QStringLiteral("memoListScroll")
                           << QStringList{QStringLiteral("memoReorderModeButton"),
                                          QStringLiteral("memoSectionExpandIcon"), QStringLiteral("memoPhoto-m0"),
                                          QStringLiteral("memoContent-m0")};
    QTest::newRow("calendar list") << 1 << QStringLiteral("calendarListScroll")
                                   << QStringList{QStringLiteral("memoPhoto-m0"), QStringLiteral("memoContent-m0")};
    QTest::newRow("done") << 2 << QStringLiteral("memoDoneListScroll")
                          << QStringList{QStringLiteral("doneSectionCount"), QStringLiteral("memoPhoto-m3"),
                                         QStringLiteral("memoContent-m3")};
}

void TestMemoListScrollRoom::nothingLiesUnderTheScrollBar()
{
    QFETCH(int, tab);
    QFETCH(QString, scrollKey);
    QFETCH(QStringList, mustShow);
    ListPageFixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.page->findChild<MemoInboxScreens*>()->selectDestination(tab);
    if (tab == 1) {
        QWidget* listButton = nullptr;
        QTRY_VERIFY((listButton = f.page->findChild<QWidget*>(QStringLiteral("calendarListViewButton"))));
        QTest::mouseClick(listButton, Qt::LeftButton, {}, listButton->rect().center());
    }
    QScrollArea* scroll = nullptr;
    QTRY_VERIFY((scroll = f.page->findChild<QScrollArea*>(scrollKey)) && scroll->isVisible());
    // As in the program, the memos come once the tab is shown, empty, at its full width.
    QTRY_VERIFY(scroll->widget()->width() == scroll->viewport()->width() && scroll->viewport()->width() > 0);
    f.store.setMemos(longListOfMemos());
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    for (const QString& key : mustShow) {
        const QWidget* shown = nullptr;
        QTRY_VERIFY2((shown = scroll->widget()->findChild<QWidget*>(key)) && shown->isVisible(), qPrintable(key));
    }
    // Once laid out with the bar shown, the rows take the width the bar leaves them.
    QTRY_VERIFY2(widgetsUnderTheBar(scroll).isEmpty(), qPrintable(widgetsUnderTheBar(scroll).join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestMemoListScrollRoom)
#include "tst_memo_list_scroll_room.moc"
