/*
 * Checks what the inbox app bar and the space switcher show: names that look like markup appear as
 * typed, long names are cut, the title font survives compact mode and the pin changes its glyph.
 * BarFixture builds an inbox page over fake platform parts and shows it as the first route of a
 * window, while the switcher tests build the menu directly. Window state is changed through the
 * fake shell, and the tests wait where the page may follow later.
 */
#include "core/platform/fake_platform.h"
#include "core/platform/fake_shell.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "features/memos/presentation/inbox/inbox_app_bar.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/memos/presentation/switcher/space_switcher_menu.h"
#include "features/memos/presentation/page_window.h"
#include "await_task.h"
#include "shown_text.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orsel;
using namespace orsel::test;

namespace {

// A label or tooltip left to detect its format would take this for rich text and show a bold x.
const QString kMarkup = QStringLiteral("<b>x</b>");

// The inbox page in a window styled as the application is, with the desktop shell.
struct BarFixture {
    // The fakes stand before the window: members are destroyed in reverse order, so they outlive
    // the window and what it holds.
    FakeShell shell;
    FakeAppLifecycle lifecycle;
    FakeTimerFactory timers;
    QWidget window;
    RootStack* stack = new RootStack;
    QPointer<MemoInboxPage> page;

    explicit BarFixture(MemoInboxPageConfig config = {})
    {
        // Set before the page is built, so the page starts in the foreground.
        lifecycle.current = AppLifecycleState::resumed;
        // These fields overwrite whatever the caller's config holds; the rest, such as the space,
        // is kept.
        config.windowsShell = shell.shell.get();
        config.ports.lifecycle = &lifecycle;
        config.ports.timers = &timers;
        config.ports.clock = timers.localClock();
        config.ports.makeShareReceiver = FakeShareReceiver::maker();
        page = new MemoInboxPage(std::move(config));
        showAsFirstRoute(window, stack, page);
    }
    template <typename T = QWidget> T* find(const QString& key) const { return page->findChild<T*>(key); }
};

QImage alphaOf(const QIcon& icon)
{
    // Alpha8 keeps how much each pixel is covered and drops its colour, so two icons compare by
    // shape alone.
    return icon.pixmap(22, 22).toImage().convertToFormat(QImage::Format_Alpha8);
}

}  // namespace

class TestInboxAppBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void outsideTextIsShownAsTyped();
    void switcherNamesAreShownAsTyped();
    void switcherCutsLongNamesWithAnEllipsis_data();
    void switcherCutsLongNamesWithAnEllipsis();
    void titleKeepsItsBoldSizeThroughCompactMode();
    void pinSwitchesBetweenFilledAndOutlinedGlyphs();
};

void TestInboxAppBar::initTestCase()
{
    // Under the theme's style sheet, as in the application: it restyles widgets that move.
    applyAppTheme(*qApp, buildAppTheme());
}

void TestInboxAppBar::outsideTextIsShownAsTyped()
{
    MemoInboxPageConfig config;
    config.space.name = kMarkup;
    // The second member's name is blank, so its tooltip must give a placeholder instead of two
    // spaces.
    config.space.members = {MemoSpaceMember{"me", kMarkup, true, true}, MemoSpaceMember{"u2", "  ", false, false}};
    BarFixture f(std::move(config));
    auto* title = f.find<QLabel>("spaceTitleName");
    QVERIFY(title);
    QCOMPARE(shownText(title), kMarkup);
    // The tooltip is a text of its own and could be read as markup even where the label is not.
    QCOMPARE(shownText(title->toolTip()), kMarkup);
    QCOMPARE(shownText(f.find("spaceMemberMark-me")->toolTip()), kMarkup);
    // The initial is the first character of the typed name, here the opening bracket, not the x a
    // reader of markup would see.
    QCOMPARE(shownText(f.find<QLabel>("spaceMemberInitial-me")), QStringLiteral("<"));
    QCOMPARE(shownText(f.find("spaceMemberMark-u2")->toolTip()), QStringLiteral("이름 없는 멤버"));
}

void TestInboxAppBar::switcherNamesAreShownAsTyped()
{
    SpaceSwitcherMenu menu({{"s1", kMarkup, 2, false}, {"s2", QStringLiteral("회사 & <집>"), 0, true}},
                           QStringLiteral("s1"), true);
    QCOMPARE(shownText(menu.findChild<QLabel*>("spaceName-s1")), kMarkup);
    QCOMPARE(shownText(menu.findChild<QLabel*>("spaceName-s2")), QStringLiteral("회사 & <집>"));
    // A name that arrives later must be shown literally too, not just those the menu was built
    // with.
    menu.setCurrentValues({{"s1", QStringLiteral("<i>새 이름</i>"), 3, false}});
    QCOMPARE(shownText(menu.findChild<QLabel*>("spaceName-s1")), QStringLiteral("<i>새 이름</i>"));
}

void TestInboxAppBar::switcherCutsLongNamesWithAnEllipsis_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("newMemos");
    QTest::addColumn<bool>("current");
    const QString longName =
        QStringLiteral("우리 가족의 아주 아주 긴 공유 공간 이름은 여기서 끝나지 않고 계속 이어집니다 🏡");
    // The rows vary what shares the line with the name: being the current space, a count, or
    // neither. The last name is short enough to cover the case without a cut.
    QTest::newRow("current space") << longName << 0 << true;
    QTest::newRow("with new memos") << longName << 12 << false;
    QTest::newRow("latin") << QStringLiteral("A space whose name goes on and on and on beyond the menu") << 3 << false;
    QTest::newRow("short") << QStringLiteral("집") << 0 << false;
}

// A name longer than its row ends in "…" inside the room the count and the check leave it.
void TestInboxAppBar::switcherCutsLongNamesWithAnEllipsis()
{
    QFETCH(QString, name);
    QFETCH(int, newMemos);
    QFETCH(bool, current);
    SpaceSwitcherMenu menu({{"s1", name, newMemos, false}},
                           current ? std::optional(QStringLiteral("s1")) : std::nullopt, false);
    menu.show();
    // The label's width is known once the menu is laid out, and the expected text depends on that
    // width.
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    auto* label = menu.findChild<QLabel*>("spaceName-s1");
    QVERIFY(label);
    const QString shown = label->text();
    // Fonts differ between machines, so the expected text is worked out with the label's own
    // metrics rather than written down.
    const bool fits = label->fontMetrics().horizontalAdvance(name) <= label->width();
    QCOMPARE(shown, fits ? name : label->fontMetrics().elidedText(name, Qt::ElideRight, label->width()));
    if (!fits)
        QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->width());
    // A row without a count label has nothing the name could run into.
    if (auto* count = menu.findChild<QLabel*>("spaceNewMemoCount-s1"))
        QVERIFY(!count->geometry().intersects(label->geometry()));
}

void TestInboxAppBar::titleKeepsItsBoldSizeThroughCompactMode()
{
    BarFixture f;
    auto* title = f.find<QLabel>("spaceTitleName");
    QVERIFY(title);
    // The size may follow the shell with a delay, so it is retried before the weight is read.
    // QFontInfo tells of the font really used for drawing, not just the one asked for.
    auto check = [&](int pixelSize) {
        QTRY_COMPARE(title->font().pixelSize(), pixelSize);
        QCOMPARE(title->font().weight(), QFont::Bold);
        QCOMPARE(QFontInfo(title->font()).bold(), true);
    };
    check(20);
    awaitTask(f.shell.shell->toggleCompact());
    // The drag header exists in compact mode alone, so waiting for it shows that the page has
    // followed the shell before the size is checked: 20, then 18, then 20 again.
    QTRY_VERIFY(f.find("widgetDragHeader"));
    check(18);
    awaitTask(f.shell.shell->toggleCompact());
    QTRY_VERIFY(!f.find("widgetDragHeader"));
    check(20);
}

void TestInboxAppBar::pinSwitchesBetweenFilledAndOutlinedGlyphs()
{
    BarFixture f;
    auto* pin = f.find<QToolButton>("alwaysOnTopButton");
    QVERIFY(pin);
    QCOMPARE(pin->toolTip(), QStringLiteral("항상 위"));
    const QImage outlined = alphaOf(pin->icon());
    awaitTask(f.shell.shell->setAlwaysOnTop(true));
    // Once the tooltip has changed, the button has followed the shell, and the icon read next is
    // the new one.
    QTRY_COMPARE(pin->toolTip(), QStringLiteral("항상 위 해제"));
    const QImage filled = alphaOf(pin->icon());
    // Another shape, not only another colour: the glyphs cover different pixels.
    QCOMPARE(outlined.size(), filled.size());
    int differing = 0;
    for (int y = 0; y < filled.height(); ++y) {
        // A pixel counts when its alpha differs by more than 128 of 255, which leaves out small
        // differences at smoothed edges.
        for (int x = 0; x < filled.width(); ++x)
            differing += qAbs(qAlpha(outlined.pixel(x, y)) - qAlpha(filled.pixel(x, y))) > 128 ? 1 : 0;
    }
    // At a device pixel ratio of 1 the image has 22 × 22 = 484 pixels, so 20 is about 4 % of them.
    // A failure prints the number found.
    QVERIFY2(differing >= 20, qPrintable(QString::number(differing)));
}

QTEST_MAIN(TestInboxAppBar)
#include "tst_inbox_app_bar.moc"
