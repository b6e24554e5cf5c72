#pragma once

#include "features/memos/domain/memo.h"
#include "features/memos/domain/memo_space_member.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QObject>
#include <QPointer>

namespace orsel {

class InboxAppBar;
class MemoCalendarTab;
class MemoComposer;
struct MemoComposerConfig;
struct MemoListSelection;
class MemoComposerFlow;
class MemoDoneTab;
struct MemoDetailPageSetup;
class MemoInboxPage;
class MemoInboxSelection;
class MemoInboxTab;
class MemoSeenReporter;
class SoftBottomNavigation;
class SpaceManagementTab;
class WindowsWindowDragArea;

// The screens inside the inbox page frame: app bar with the space switcher, bottom navigation,
// the inbox and done tabs, and the page operations behind them (tab changes, seen reporting,
// selection and commands, the composer). Created by the page, which it reads and redraws.
class MemoInboxScreens final : public QObject {
    Q_OBJECT

public:
    explicit MemoInboxScreens(MemoInboxPage& page);
    ~MemoInboxScreens() override;

    [[nodiscard]] MemoComposerFlow* composerFlow() const { return m_composerFlow; }
    [[nodiscard]] MemoInboxSelection* selection() const { return m_selection; }
    [[nodiscard]] MemoSeenReporter* seenReporter() const { return m_seenReporter; }
    [[nodiscard]] MemoCalendarTab* calendarTab() const;
    // What the page's screens draw with; a screen the page opens elsewhere is given the same.
    [[nodiscard]] const MemoScreenServicesPtr& services() const { return m_services; }

    // The seen-reporting gate of the page.
    [[nodiscard]] bool canRecordExposure() const;
    [[nodiscard]] bool canManageSpaces() const;

    void selectDestination(int index);
    QCoro::Task<> showMemoDetails(MemoPtr memo);
    QCoro::Task<> showSpaceSwitcher();
    void showSettings();
    void dismissInputFocus();
    void refresh();

private:
    void buildAppBar();
    void buildNavigation();
    void refreshAppBar();
    QCoro::Task<> openServicePage(QString path);
    void refreshTabBody();
    void placeTab(QWidget* tab);
    void refreshSpaceTab();
    void refreshCalendarTab(const MemoListSelection& selection);
    [[nodiscard]] MemoComposerConfig composerConfig() const;
    // The composer of the inbox or calendar tab, whichever is shown; null on the other tabs.
    [[nodiscard]] MemoComposer* shownComposer() const;
    void completeMemo(const MemoPtr& memo);
    [[nodiscard]] bool isMine(const Memo& memo) const;
    [[nodiscard]] MemoDetailPageSetup detailPageSetup(const Memo& memo) const;
    [[nodiscard]] QList<MemoSpaceMember> shownMembers() const;

    MemoInboxPage& m_page;
    MemoScreenServicesPtr m_services;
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
    bool m_refreshing = false;
};

}  // namespace orsel
