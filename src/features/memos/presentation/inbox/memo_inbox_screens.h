#pragma once

#include "features/memos/domain/memo.h"
#include "features/memos/domain/memo_space_member.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QObject>
#include <QPointer>

#include <exception>

namespace orsel {

class InboxAppBar;
class MemoCalendarTab;
class MemoComposer;
class MemoComposerFlow;
class MemoDoneTab;
struct MemoDetailPageSetup;
class MemoInboxPageState;
class MemoInboxSelection;
class MemoInboxTab;
struct MemoInboxTabContext;
class MemoSeenReporter;
class MemoStore;
class MessageBarModel;
class SoftBottomNavigation;
class SpaceManagementTab;
struct SpaceManagementTabConfig;
class WindowsWindowDragArea;

// The screens inside the inbox page frame: app bar with the space switcher, bottom navigation,
// the inbox, calendar, done and space tabs, and the page operations behind them (tab changes, seen
// reporting, selection and commands, the composer). Made by the page as its child; the app bar,
// the navigation and the choice of tab follow the page's state and the desktop shell, and each tab
// follows the state and the store itself.
class MemoInboxScreens final : public QObject {
    Q_OBJECT

public:
    // Where the page's frame holds the app bar, the bottom navigation and the shown tab.
    struct Frame {
        QWidget* appBar = nullptr;
        QWidget* bottomNavigation = nullptr;
        QWidget* tabBody = nullptr;
    };

    // The screens' dialogs, sheets, menus and pushed pages go over page.
    MemoInboxScreens(QWidget& page, Frame frame, MemoStore& store, MemoInboxPageState& state);
    ~MemoInboxScreens() override;

    [[nodiscard]] MemoComposerFlow* composerFlow() const { return m_composerFlow; }
    [[nodiscard]] MemoInboxSelection* selection() const { return m_selection; }
    [[nodiscard]] MemoSeenReporter* seenReporter() const { return m_seenReporter; }
    [[nodiscard]] MemoCalendarTab* calendarTab() const;
    // What every screen of the page is built with.
    [[nodiscard]] const MemoScreenServicesPtr& services() const { return m_services; }
    // The root's message bars, or, on a page shown outside the root (a test), bars of its own.
    [[nodiscard]] MessageBarModel* messageBars();
    // Reports a failed operation in a message bar, replacing the bar shown.
    void showError(const std::exception& error);

    // The seen-reporting gate of the page.
    [[nodiscard]] bool canRecordExposure() const;
    [[nodiscard]] bool canManageSpaces() const;

    void selectDestination(int index);
    QCoro::Task<> showMemoDetails(MemoPtr memo);
    QCoro::Task<> showSpaceSwitcher();
    void showSettings();
    void dismissInputFocus();
    // Draws everything again (the minute moved on).
    void refresh();

private:
    void buildAppBar();
    void buildNavigation();
    void refreshAppBar();
    // The tab the body shows: the compact window shows the inbox alone.
    [[nodiscard]] int shownTab() const;
    // Makes and places the tab the body shows; another tab discards the state of the one shown,
    // while the compact and the normal inbox share one.
    void placeShownTab();
    template <typename Tab> void showTab(QPointer<Tab>& shown);
    void placeTab(QWidget* tab);
    [[nodiscard]] MemoInboxTabContext tabContext();
    [[nodiscard]] SpaceManagementTabConfig spaceTabConfig() const;
    // The composer of the inbox or calendar tab, whichever is shown; null on the other tabs.
    [[nodiscard]] MemoComposer* shownComposer() const;
    [[nodiscard]] MemoDetailPageSetup detailPageSetup(const Memo& memo) const;
    [[nodiscard]] QList<MemoSpaceMember> shownMembers() const;

    QWidget& m_page;
    Frame m_frame;
    MemoStore& m_store;
    MemoInboxPageState& m_state;
    MemoScreenServicesPtr m_services;
    QPointer<MessageBarModel> m_ownMessageBars;
    MemoSeenReporter* m_seenReporter = nullptr;
    MemoInboxSelection* m_selection = nullptr;
    MemoComposerFlow* m_composerFlow = nullptr;
    InboxAppBar* m_appBar = nullptr;
    QPointer<WindowsWindowDragArea> m_dragArea;
    SoftBottomNavigation* m_navigation = nullptr;
    QPointer<MemoInboxTab> m_inboxTab;
    QPointer<MemoDoneTab> m_doneTab;
    QPointer<MemoCalendarTab> m_calendarTab;
    QPointer<SpaceManagementTab> m_spaceTab;
    bool m_switcherOpen = false;
};

}  // namespace orsel
