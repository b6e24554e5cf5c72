/*
 * Opens the settings page from an inbox page and checks which rows it offers, how they look and
 * what clicking them does. A case picks callbacks as bit flags; SettingsFixture turns them into an
 * inbox configuration over fake platform services, shows the inbox as the first route and records
 * calls in one list. Row lookups search the window for visible widgets, so openSettings has to
 * come before them. The navigator's depth tells how many pages are stacked, with 1 for the inbox
 * by itself.
 */
#include "core/platform/fake_platform.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "features/memos/memo_fixtures.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/memos/presentation/page_window.h"
#include "screens_fake_memo_store.h"
#include "features/memos/presentation/settings/settings_page.h"
#include "features/memos/presentation/settings/settings_tile.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// A coroutine that finishes at once, for callbacks that must return a task but have no work to do.
QCoro::Task<> done()
{
    co_return;
}

// Which of the inbox's callbacks a case hands over.
enum Given : unsigned {
    // Each value is a bit of its own, so a case joins them with | into one number: signOut |
    // deletion is 8 + 16 = 24.
    invite = 1,
    notifications = 2,
    profile = 4,
    signOut = 8,
    deletion = 16,
    loadBlocked = 32,
    unblock = 64,
    personal = 128,
    demo = 256,
};

struct SettingsFixture {
    FakeAppLifecycle lifecycle;
    FakeTimerFactory timers;
    FakeUrlLauncher browser;
    ScreensFakeMemoStore store;
    // Declared after the fakes and so destroyed before them, which matters because the pages
    // inside it hold plain pointers to the fakes.
    QWidget window;
    RootStack* stack = new RootStack;
    // Turns null when the page is deleted, so it does not dangle once the inbox is removed.
    QPointer<MemoInboxPage> page;
    QStringList calls;

    explicit SettingsFixture(unsigned given)
    {
        // Set before the page is built, so that the inbox finds the resumed state from the start.
        lifecycle.current = AppLifecycleState::resumed;
        page = new MemoInboxPage(config(given));
        showAsFirstRoute(window, stack, page);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // May be called again later to make a second configuration over the same fakes and call list.
    // Some of the lambdas capture this, so the fixture must outlive the pages that use them.
    MemoInboxPageConfig config(unsigned given)
    {
        MemoInboxPageConfig config;
        config.store = (given & demo) ? nullptr : &store;
        config.ports.lifecycle = &lifecycle;
        config.ports.timers = &timers;
        config.ports.urlLauncher = &browser;
        config.ports.clock = [] { return fixtureTime(600); };
        config.ports.makeShareReceiver = FakeShareReceiver::maker();
        config.servicePages = ServicePageOpener(&browser, QUrl(QStringLiteral("https://service.example")));
        config.space.isPersonal = given & personal;
        if (given & invite) {
            config.space.onInviteMembers = [this] {
                // Looks at the window at the moment of the call, so the recorded text tells
                // whether settings was still visible when the invitation ran.
                calls << (settingsShown() ? QStringLiteral("invite over settings") : QStringLiteral("invite"));
                return done();
            };
        }
        if (given & notifications)
            config.onOpenNotificationSettings = [this] { calls << QStringLiteral("notifications"); };
        if (given & profile)
            config.account.onUpdateProfile = [](MemoProfileUpdate) -> QCoro::Task<std::optional<bool>> {
                co_return true;
            };
        if (given & signOut)
            config.account.onSignOut = [] { return done(); };
        if (given & deletion)
            config.account.onDeleteAccount = [](AccountSuccessors) -> QCoro::Task<bool> { co_return false; };
        if (given & loadBlocked)
            config.moderation.loadBlockedUsers = []() -> QCoro::Task<QList<BlockedUser>> { co_return {}; };
        if (given & unblock)
            config.moderation.unblockUser = [](QString) { return done(); };
        return config;
    }

    // Searches by object name and skips hidden widgets, so a page that still exists but is hidden
    // does not count as shown. Returns null when there is no visible match.
    [[nodiscard]] QWidget* find(const QString& key) const
    {
        for (QWidget* widget : window.findChildren<QWidget*>(key)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }
    [[nodiscard]] bool settingsShown() const { return find(QStringLiteral("settingsPage")) != nullptr; }
    void click(const QString& key) const
    {
        QWidget* widget = find(key);
        // Names the missing key in the failure and returns before the null pointer is used. It
        // returns from click, not from the calling case.
        QVERIFY2(widget, qPrintable(key));
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    void openSettings()
    {
        click(QStringLiteral("settingsButton"));
        QTRY_VERIFY(settingsShown());
    }
    // The keys of the rows shown, top to bottom.
    [[nodiscard]] QStringList rows() const
    {
        QList<SettingsTile*> tiles;
        for (SettingsTile* tile : window.findChildren<SettingsTile*>()) {
            if (tile->isVisible())
                tiles.append(tile);
        }
        // findChildren gives the order of the object tree, not of the screen, so the rows are
        // sorted by their global y.
        std::sort(tiles.begin(), tiles.end(),
                  [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        QStringList keys;
        for (SettingsTile* tile : tiles)
            keys << tile->objectName();
        return keys;
    }
    [[nodiscard]] QString messageBar() const
    {
        // With no message up the entry is null, which reads as an empty text here.
        const MessageBarEntry* entry = stack->messageBars()->current();
        return entry ? entry->text : QString();
    }
};

// These rows end the list whatever callbacks were given.
const QStringList kServiceRows{QStringLiteral("termsSetting"), QStringLiteral("privacyPolicySetting"),
                               QStringLiteral("supportSetting")};

}  // namespace

class TestSettingsPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsFollowTheGivenCallbacks_data();
    void rowsFollowTheGivenCallbacks();
    void rowsLookAsTheirKind();
    void inviteRowClosesThePageFirst();
    void notificationRowKeepsThePage();
    void servicePagesOpenThroughTheInbox();
    void fieldsAreReadAgainWhenTheInboxChanges();
    void aRemovedInboxTakesThePagesWithIt();
};

// Each row holds a set of flags, whether the usage heading is expected, and the rows expected
// above the service rows.
void TestSettingsPage::rowsFollowTheGivenCallbacks_data()
{
    QTest::addColumn<unsigned>("given");
    QTest::addColumn<bool>("usageLabel");
    QTest::addColumn<QStringList>("usageRows");

    // The bits from 1 to 64 add up to 127; with personal it becomes 255.
    const unsigned everything = invite | notifications | profile | signOut | deletion | loadBlocked | unblock;
    QTest::newRow("demonstration inbox") << unsigned(demo) << false << QStringList{};
    QTest::newRow("shared space, everything") << everything << true
                                              << QStringList{"inviteMembersSetting", "notificationSettings",
                                                             "accountManagementSetting", "blockedUsersSetting"};
    // The invite callback is set here too, so the row is missing because of isPersonal and not for
    // want of a callback.
    QTest::newRow("personal space keeps no invite")
        << (everything | personal) << true
        << QStringList{"notificationSettings", "accountManagementSetting", "blockedUsersSetting"};
    // Blocked users need both callbacks: 32 by itself gives no row, while 32 + 64 gives one
    // further down.
    QTest::newRow("loading without unblocking") << unsigned(loadBlocked) << false << QStringList{};
    QTest::newRow("sign-out alone") << unsigned(signOut) << true << QStringList{"accountManagementSetting"};
    // Deletion brings the account row without sign-out, just as sign-out does without deletion.
    QTest::newRow("deletion alone, no toasts") << unsigned(deletion | loadBlocked | unblock) << true
                                               << QStringList{"accountManagementSetting", "blockedUsersSetting"};
    // This row stands without the usage heading, which notifications and account management do
    // bring with them.
    QTest::newRow("blocked users alone") << unsigned(loadBlocked | unblock) << false
                                         << QStringList{"blockedUsersSetting"};
    QTest::newRow("notifications alone") << unsigned(notifications) << true << QStringList{"notificationSettings"};
}

void TestSettingsPage::rowsFollowTheGivenCallbacks()
{
    QFETCH(unsigned, given);
    QFETCH(bool, usageLabel);
    QFETCH(QStringList, usageRows);
    SettingsFixture f(given);
    f.openSettings();
    QCOMPARE(static_cast<QLabel*>(f.find(QStringLiteral("settingsIntro")))->text(),
             QStringLiteral("공간과 계정을 관리해요."));
    QCOMPARE(f.find(QStringLiteral("usageSectionLabel")) != nullptr, usageLabel);
    QVERIFY(f.find(QStringLiteral("serviceSectionLabel")));
    // Comparing the whole list checks order as well as presence. For deletion | loadBlocked |
    // unblock, 112, it is account management, blocked users and then the three service rows.
    QCOMPARE(f.rows(), usageRows + kServiceRows);
}

void TestSettingsPage::rowsLookAsTheirKind()
{
    SettingsFixture f(invite | notifications);
    f.openSettings();
    auto* inviteRow = static_cast<SettingsTile*>(f.find(QStringLiteral("inviteMembersSetting")));
    QCOMPARE(inviteRow->look().title, QStringLiteral("멤버 초대"));
    QCOMPARE(inviteRow->look().subtitle, QStringLiteral("초대 코드를 만들어 함께 사용할 사람을 불러요."));
    // The icon's object name is the row's key plus a suffix: Chevron here, External on the rows
    // that open a web page.
    QVERIFY(f.find(QStringLiteral("inviteMembersSettingChevron")));
    QCOMPARE(inviteRow->height(), 72);
    auto* terms = static_cast<SettingsTile*>(f.find(QStringLiteral("termsSetting")));
    QCOMPARE(terms->look().title, QStringLiteral("서비스 이용약관"));
    QVERIFY(terms->look().muted && terms->look().external && !terms->look().subtitle);
    QVERIFY(f.find(QStringLiteral("termsSettingExternal")));
    QCOMPARE(terms->height(), 64);
}

void TestSettingsPage::inviteRowClosesThePageFirst()
{
    SettingsFixture f(invite);
    f.openSettings();
    f.click(QStringLiteral("inviteMembersSetting"));
    // The plain text, without "over settings", proves that the page had left the screen before the
    // callback ran.
    QTRY_COMPARE(f.calls, QStringList{QStringLiteral("invite")});
    QCOMPARE(f.stack->navigator()->depth(), 1);
}

void TestSettingsPage::notificationRowKeepsThePage()
{
    SettingsFixture f(notifications);
    f.openSettings();
    f.click(QStringLiteral("notificationSettings"));
    // Compared without waiting, so the callback has to run within the click itself.
    QCOMPARE(f.calls, QStringList{QStringLiteral("notifications")});
    QVERIFY(f.settingsShown());
}

void TestSettingsPage::servicePagesOpenThroughTheInbox()
{
    // This configuration has no store and none of the optional callbacks, and the service rows
    // have to work even so.
    SettingsFixture f(demo);
    f.openSettings();
    f.click(QStringLiteral("termsSetting"));
    f.click(QStringLiteral("privacyPolicySetting"));
    f.click(QStringLiteral("supportSetting"));
    // Waits for the count before comparing addresses, as a launch may finish after its click. Each
    // address is the base given to the opener plus a path, such as /terms.
    QTRY_COMPARE(f.browser.launched.size(), 3);
    QCOMPARE(f.browser.launched,
             (QList<QUrl>{QUrl("https://service.example/terms"), QUrl("https://service.example/privacy"),
                          QUrl("https://service.example/support")}));
    QVERIFY(f.messageBar().isEmpty());

    // From here the fake launcher reports failure. The bar was empty just before, so the text that
    // appears belongs to this click.
    f.browser.succeed = false;
    f.click(QStringLiteral("supportSetting"));
    QTRY_COMPARE(f.messageBar(), QStringLiteral("페이지를 열지 못했습니다. 잠시 후 다시 시도해주세요."));
    QCOMPARE(f.stack->messageBars()->current()->durationMs, 4000);
    QVERIFY(f.settingsShown());
}

void TestSettingsPage::fieldsAreReadAgainWhenTheInboxChanges()
{
    SettingsFixture f(invite);
    f.openSettings();
    QCOMPARE(f.rows(), QStringList{QStringLiteral("inviteMembersSetting")} + kServiceRows);
    // The gate hands the kept page new callbacks: the invitation of the old ones must not run.
    MemoInboxPageConfig changed = f.config(notifications);
    f.page->updateConfig(std::move(changed));
    // The open page has to swap its rows without being reopened, and the invite row goes together
    // with its callback.
    QTRY_COMPARE(f.rows(), QStringList{QStringLiteral("notificationSettings")} + kServiceRows);
    f.click(QStringLiteral("notificationSettings"));
    // A single entry shows that the invitation did not run.
    QCOMPARE(f.calls, QStringList{QStringLiteral("notifications")});
}

void TestSettingsPage::aRemovedInboxTakesThePagesWithIt()
{
    SettingsFixture f(profile | signOut);
    f.openSettings();
    f.click(QStringLiteral("accountManagementSetting"));
    QTRY_VERIFY(f.find(QStringLiteral("accountManagementPage")));
    QCOMPARE(f.stack->navigator()->depth(), 3);
    // A gate that replaces the inbox (a new store) deletes the old page from the event loop.
    f.page->deleteLater();
    // The depth falls from 3 to 1 with no click: account management and settings both go when the
    // inbox does.
    QTRY_COMPARE(f.stack->navigator()->depth(), 1);
    QVERIFY(!f.find(QStringLiteral("settingsPage")));
}

QTEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"
