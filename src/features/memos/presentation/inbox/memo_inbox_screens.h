#pragma once

#include "core/platform/app_lifecycle.h"
#include "features/memos/application/memo_editor_draft.h"
#include "features/memos/domain/memo.h"
#include "features/memos/domain/memo_space_member.h"
#include "features/memos/presentation/inbox/memo_inbox_page_config.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <exception>
#include <functional>

class QTextDocument;

namespace orsel {

class InboxAppBar;
class MemoCalendarTab;
class MemoInboxSession;
class MemoStore;
class MessageBarModel;
class MemoComposer;
struct MemoComposerConfig;
struct MemoListSelection;
class MemoComposerFlow;
class MemoDoneTab;
struct MemoDetailPageSetup;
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
    // What the screens read from and do to the page that holds them. The pointers are the page's
    // and live as long as the screens, which are the page's child.
    struct Setup {
        // The page: the screens' dialogs, sheets, menus and pushed pages go over it.
        QWidget* page = nullptr;
        // Where the app bar, the bottom navigation and the shown tab are placed.
        QWidget* appBarSlot = nullptr;
        QWidget* bottomNavigationSlot = nullptr;
        QWidget* tabBody = nullptr;
        MemoStore* store = nullptr;
        MemoInboxSession* inboxSession = nullptr;
        // The composer's text, shared by the inbox and calendar tabs.
        QTextDocument* composerDocument = nullptr;
        // Read each time: a kept page gets new parts from its gate.
        std::function<const MemoInboxPageConfig&()> config;
        std::function<AppLifecycleState()> lifecycleState;
        std::function<int()> tabIndex;
        std::function<void(int)> setTabIndex;
        std::function<QSet<QString>()> selectedMemoIds;
        std::function<void(QSet<QString>)> setSelectedMemoIds;
        std::function<MemoEditorDraftPtr()> memoDraft;
        std::function<void(MemoEditorDraftPtr)> setMemoDraft;
        std::function<MessageBarModel*()> messageBars;
        std::function<void(const std::exception&)> showError;
    };

    explicit MemoInboxScreens(Setup setup);
    ~MemoInboxScreens() override;

    [[nodiscard]] MemoComposerFlow* composerFlow() const { return m_composerFlow; }
    [[nodiscard]] MemoInboxSelection* selection() const { return m_selection; }
    [[nodiscard]] MemoSeenReporter* seenReporter() const { return m_seenReporter; }
    [[nodiscard]] MemoCalendarTab* calendarTab() const;
    // What every screen of the page is built with.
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

Q_SIGNALS:
    // The page drew its content again; the screens and the settings page shown over it follow.
    void pageRedrawn();

private:
    [[nodiscard]] const MemoInboxPageConfig& config() const { return m_setup.config(); }
    [[nodiscard]] bool isCompact() const;
    void buildAppBar();
    void buildNavigation();
    void refreshAppBar();
    QCoro::Task<> openServicePage(QString path);
    void refreshTabBody();
    // The tab the body shows: the compact window shows the inbox alone.
    [[nodiscard]] int shownTab() const;
    [[nodiscard]] MemoListSelection listSelection();
    // Another tab discards the state of the one shown; compact and normal inbox share one.
    void discardTabsOtherThan(int tab);
    void placeTab(QWidget* tab);
    void refreshInboxTab(const MemoListSelection& selection);
    void refreshDoneTab(const MemoListSelection& selection);
    void refreshCalendarTab(const MemoListSelection& selection);
    void refreshSpaceTab();
    [[nodiscard]] MemoComposerConfig composerConfig() const;
    // The composer of the inbox or calendar tab, whichever is shown; null on the other tabs.
    [[nodiscard]] MemoComposer* shownComposer() const;
    void completeMemo(const MemoPtr& memo);
    [[nodiscard]] bool isMine(const Memo& memo) const;
    [[nodiscard]] MemoDetailPageSetup detailPageSetup(const Memo& memo) const;
    [[nodiscard]] QList<MemoSpaceMember> shownMembers() const;

    Setup m_setup;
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
