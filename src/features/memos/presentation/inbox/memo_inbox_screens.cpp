/*
 * Builds and runs the interior of the inbox page: it fills the frame's three slots with the app
 * bar, the bottom navigation and one tab, and connects them to the page state and the desktop
 * shell. User actions mostly change the state, whose signals then redraw the bar or replace the
 * tab through placeShownTab. Tabs, the detail page and the settings share one services object, and
 * the tabs also share the seen reporter, the selection and the composer flow. The coroutines for
 * details and the space switcher guard themselves with a QPointer, because the page may go while
 * they wait.
 */
#include "features/memos/presentation/inbox/memo_inbox_screens.h"

#include "core/async/start_without_waiting.h"
#include "core/platform/windows_shell.h"
#include "core/presentation/desktop/windows_window_drag_area.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/navigator.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/root_stack.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/domain/deleted_user.h"
#include "features/memos/presentation/calendar/memo_calendar_tab.h"
#include "features/memos/presentation/composer/memo_composer.h"
#include "features/memos/presentation/composer/memo_composer_edit.h"
#include "features/memos/presentation/detail/memo_detail_page.h"
#include "features/memos/presentation/detail/memo_report_request.h"
#include "features/memos/presentation/inbox/inbox_app_bar.h"
#include "features/memos/presentation/inbox/memo_done_tab.h"
#include "features/memos/presentation/inbox/memo_inbox_tab.h"
#include "features/memos/presentation/inbox/memo_seen_gate.h"
#include "features/memos/presentation/inbox/soft_bottom_navigation.h"
#include "features/memos/presentation/page/memo_composer_flow.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"
#include "features/memos/presentation/page/memo_inbox_selection.h"
#include "features/memos/presentation/page/memo_inbox_tab_context.h"
#include "features/memos/presentation/page/memo_seen_reporter.h"
#include "features/memos/presentation/settings/settings_page.h"
#include "features/memos/presentation/shared/app_bar_style.h"
#include "features/memos/presentation/shared/memo_message_bars.h"
#include "features/memos/presentation/shared/memo_photo_decoder.h"
#include "features/memos/presentation/sheets/date_picker_sheet.h"
#include "features/memos/presentation/sheets/orsel_bim_confirm_dialog.h"
#include "features/memos/presentation/space/space_management_tab.h"
#include "features/memos/presentation/switcher/space_switcher_menu.h"

#include <QVBoxLayout>

namespace orsel {

namespace {

// Returns the slot's layout, making a tight one without margins or spacing on first use, so
// repeated placements into one slot share the same layout.
QVBoxLayout* slotLayout(QWidget* slot)
{
    if (auto* layout = qobject_cast<QVBoxLayout*>(slot->layout()))
        return layout;
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

MemoInboxScreens::MemoInboxScreens(QWidget& page, Frame frame, MemoStore& store, MemoInboxPageState& state)
    : QObject(&page), m_page(page), m_frame(frame), m_store(store), m_state(state)
{
    // What is copied from the config into the services, the seen reporter and the composer flow
    // below is taken once; a later configChanged does not renew it. Code that must see new values
    // reads m_state.config() when it runs, as refreshAppBar does.
    const MemoInboxPageConfig& config = m_state.config();
    auto services = std::make_shared<MemoScreenServices>();
    services->ports = config.ports;
    // Pieces that outlive the page (a row deleted later) find no message bars instead of a freed page.
    services->messageBars = [screens = QPointer<MemoInboxScreens>(this)]() -> MessageBarModel* {
        return screens ? screens->messageBars() : nullptr;
    };
    services->attachmentCache = config.attachmentCache;
    services->spaceId = config.space.id.value_or(QString());
    services->photoDecoder = std::make_shared<MemoPhotoDecoder>();
    m_services = std::move(services);

    const auto messageBars = m_services->messageBars;
    // Captures this directly, since the three helpers that receive it are children of these
    // screens, unlike the services, whose shared pointer others may hold longer.
    const auto showError = [this](const std::exception& error) { this->showError(error); };
    // The reporter gets the address of the inbox session, so the session has to stay at that
    // address while the reporter lives, also across resetInboxSession. The gate is passed as a
    // function because its answer changes with the tab, the lifecycle and the window.
    m_seenReporter = new MemoSeenReporter(MemoSeenReporter::Setup{&m_store, &m_state.inboxSession(),
                                                                  [this] { return canRecordExposure(); },
                                                                  config.space.onNewMemoSeen, showError},
                                          this);

    m_selection = new MemoInboxSelection(
        m_store, m_state,
        MemoInboxSelection::Setup{
            [this](ConfirmDialogOptions options) { return showOrselBimConfirmDialog(&m_page, std::move(options)); },
            messageBars, showError},
        this);

    MemoComposerFlow::Setup composer;
    composer.picker = config.attachmentPicker;
    composer.chooseDate = [this](OptionalDateTime dueOn, OptionalDateTime remindAt) {
        return showDatePickerSheet(&m_page, dueOn, remindAt, m_services->ports.clock);
    };
    composer.dismissFocus = [this] { dismissInputFocus(); };
    composer.messageBars = messageBars;
    composer.showError = showError;
    m_composerFlow = new MemoComposerFlow(m_store, m_state, std::move(composer), this);

    // The helpers above must exist by now: buildAppBar connects to m_selection, and placeShownTab
    // hands references to all three to the tab it makes.
    buildAppBar();
    buildNavigation();
    // The first drawing is done by hand, because the signals connected below report later changes
    // only.
    refreshAppBar();
    m_navigation->setSelectedIndex(m_state.tabIndex());
    placeShownTab();

    connect(&m_state, &MemoInboxPageState::tabChanged, this, [this] {
        m_navigation->setSelectedIndex(m_state.tabIndex());
        placeShownTab();
    });
    connect(&m_state, &MemoInboxPageState::selectionChanged, this, &MemoInboxScreens::refreshAppBar);
    // A window that comes back draws the present at once (relative times, passed reminders, the
    // today line), not at the next minute nor only once its sync has resumed.
    connect(&m_state, &MemoInboxPageState::lifecycleChanged, this, &MemoInboxScreens::refresh);
    // The space tab holds a config made for it by spaceTabConfig, so it needs a new one whenever
    // the page's config changes.
    connect(&m_state, &MemoInboxPageState::configChanged, this, [this] {
        refreshAppBar();
        if (m_spaceTab)
            m_spaceTab->setConfig(spaceTabConfig());
    });
    // A switch between the compact and the normal window arrives here; it can change both the
    // bar's form and, through shownTab, which tab is placed.
    if (WindowsShell* shell = config.windowsShell) {
        connect(shell, &ChangeNotifier::changed, this, [this] {
            refreshAppBar();
            placeShownTab();
        });
    }
}

MemoInboxScreens::~MemoInboxScreens() = default;

// Null unless the calendar is the shown tab. Defined here because converting the QPointer needs
// the complete tab type, which the header only declares.
MemoCalendarTab* MemoInboxScreens::calendarTab() const
{
    return m_calendarTab;
}

MessageBarModel* MemoInboxScreens::messageBars()
{
    // The root stack is looked up on each call, so a page that enters it after its own bars were
    // made reports to the root's bars from then on.
    if (RootStack* stack = RootStack::of(&m_page))
        return stack->messageBars();
    if (!m_ownMessageBars)
        m_ownMessageBars = new MessageBarModel(this);
    return m_ownMessageBars;
}

void MemoInboxScreens::showError(const std::exception& error)
{
    memo_bars::operationFailed(error).showOn(*messageBars());
}

// At most one of the two tabs is set, since placeShownTab discards the others before it makes one,
// so the order of the checks does not matter.
MemoComposer* MemoInboxScreens::shownComposer() const
{
    if (m_inboxTab)
        return m_inboxTab->composer();
    if (m_calendarTab)
        return m_calendarTab->composer();
    return nullptr;
}

// Collects the present state anew on each call and leaves the decision to canRecordMemoExposure.
// Without a shell the window fields keep their defaults, and hasShell tells the gate so.
bool MemoInboxScreens::canRecordExposure() const
{
    const WindowsShell* shell = m_state.config().windowsShell;
    MemoSeenGateInput input;
    input.resumed = m_state.lifecycleState() == AppLifecycleState::resumed;
    input.tabIndex = m_state.tabIndex();
    input.hasShell = shell != nullptr;
    if (shell) {
        input.compact = shell->compact();
        input.focused = shell->focused();
        input.visible = shell->visible();
        input.minimized = shell->minimized();
    }
    return canRecordMemoExposure(input);
}

// Needs something to list and something to do with it: two destinations with neither onSelectSpace
// nor onAddSpace give false, and so does an empty list with both.
bool MemoInboxScreens::canManageSpaces() const
{
    const MemoInboxSpace& space = m_state.config().space;
    return !space.destinations.isEmpty() && (space.onSelectSpace || space.onAddSpace);
}

// Never returns an empty list: without members in the config, the current user stands alone in it,
// with the config's isOwner.
QList<MemoSpaceMember> MemoInboxScreens::shownMembers() const
{
    const MemoInboxSpace& space = m_state.config().space;
    if (!space.members.isEmpty())
        return space.members;
    return {MemoSpaceMember{m_store.currentUserId(), m_store.currentUserName(), true, space.isOwner}};
}

void MemoInboxScreens::buildAppBar()
{
    QWidget* slot = m_frame.appBar;
    WindowsShell* shell = m_state.config().windowsShell;
    if (!shell) {
        m_appBar = new InboxAppBar(nullptr, slot);
        slotLayout(slot)->addWidget(m_appBar);
    } else {
        // The drag area of the compact window is built around the bar once and only switched on
        // there: moving the built bar into it would restyle the bar under the theme's style sheet,
        // which took the title's font.
        m_dragArea = new WindowsWindowDragArea(shell, nullptr, slot);
        // The bar is made as a child of the drag area from the start, so it does not change parent
        // when the window turns compact.
        m_appBar = new InboxAppBar(shell, m_dragArea);
        m_dragArea->setChild(m_appBar);
        slotLayout(slot)->addWidget(m_dragArea);
    }
    connect(m_appBar, &InboxAppBar::switcherRequested, this,
            [this] { startWithoutWaiting(showSpaceSwitcher(), QStringLiteral("Space switcher failed: ")); });
    connect(m_appBar, &InboxAppBar::selectionCloseRequested, m_selection, &MemoInboxSelection::clearSelection);
    connect(m_appBar, &InboxAppBar::settingsRequested, this, &MemoInboxScreens::showSettings);
    connect(m_appBar, &InboxAppBar::bulkDeleteRequested, this, [this] {
        startWithoutWaiting(m_selection->deleteSelectedMemos(), QStringLiteral("Bulk delete failed: "));
    });
}

void MemoInboxScreens::buildNavigation()
{
    // A choice goes to selectDestination, which sets the index in the state; the bar's own
    // highlight then follows from tabChanged.
    m_navigation = new SoftBottomNavigation([this](int index) { selectDestination(index); }, m_frame.bottomNavigation);
    slotLayout(m_frame.bottomNavigation)->addWidget(m_navigation);
}

// The tab is placed before the tabs are redrawn, so the redraw reaches the one that belongs to the
// present state. The space tab is not redrawn here: its content comes from setConfig.
void MemoInboxScreens::refresh()
{
    refreshAppBar();
    m_navigation->setSelectedIndex(m_state.tabIndex());
    placeShownTab();
    // The tabs other than the shown one are gone.
    if (m_inboxTab)
        m_inboxTab->refresh();
    if (m_doneTab)
        m_doneTab->refresh();
    if (m_calendarTab)
        m_calendarTab->refresh();
}

void MemoInboxScreens::refreshAppBar()
{
    const MemoInboxSpace& space = m_state.config().space;
    const bool compact = m_state.isCompact();
    InboxAppBar::State state;
    state.spaceName = space.name;
    state.personal = space.isPersonal;
    state.canManageSpaces = canManageSpaces();
    state.members = shownMembers();
    state.selectionCount = static_cast<int>(m_state.selectedMemoIds().size());
    state.compact = compact;
    m_appBar->setState(state);

    // In the compact window the whole bar moves the window.
    if (m_dragArea) {
        m_dragArea->setActive(compact);
        m_dragArea->setObjectName(compact ? QStringLiteral("widgetDragHeader") : QString());
    }
}

void MemoInboxScreens::placeTab(QWidget* tab)
{
    QVBoxLayout* layout = slotLayout(m_frame.tabBody);
    // indexOf gives -1 for a widget that is not in the layout, so a tab is added once however
    // often it is placed.
    if (layout->indexOf(tab) < 0)
        layout->addWidget(tab);
    tab->show();
}

// The state's index is left alone in the compact window: with the done tab chosen, compact shows
// the inbox, and the normal window shows the done tab again.
int MemoInboxScreens::shownTab() const
{
    return m_state.isCompact() ? int(InboxTabs::inbox) : m_state.tabIndex();
}

MemoInboxTabContext MemoInboxScreens::tabContext()
{
    // The tab may still be alive after these screens are gone, as tabs are deleted late; opening a
    // memo then does nothing.
    auto openMemo = [guard = QPointer<MemoInboxScreens>(this)](const MemoPtr& memo) {
        if (guard)
            startWithoutWaiting(guard->showMemoDetails(memo), QStringLiteral("Memo details could not open: "));
    };
    return MemoInboxTabContext{m_services,         m_state, m_store, *m_selection, *m_composerFlow, *m_seenReporter,
                               std::move(openMemo)};
}

// Safe to repeat only because an existing tab is kept: going from inbox to done discards the inbox
// tab and makes a done tab, while a second call with done still chosen changes nothing.
void MemoInboxScreens::placeShownTab()
{
    const int tab = shownTab();
    // The deletion waits for the event loop, since the call may come from a signal of the tab
    // itself. The pointer is cleared at once, so shownComposer and refresh no longer find the tab,
    // and choosing it again makes a new one.
    const auto discard = [](auto& shown) {
        if (shown) {
            shown->deleteLater();
            shown = nullptr;
        }
    };
    if (tab != InboxTabs::inbox)
        discard(m_inboxTab);
    if (tab != InboxTabs::done)
        discard(m_doneTab);
    if (tab != InboxTabs::calendar)
        discard(m_calendarTab);
    if (tab != InboxTabs::space)
        discard(m_spaceTab);

    if (tab == InboxTabs::inbox)
        showTab(m_inboxTab);
    else if (tab == InboxTabs::done)
        showTab(m_doneTab);
    else if (tab == InboxTabs::calendar)
        showTab(m_calendarTab);
    else if (!m_spaceTab) {
        m_spaceTab = new SpaceManagementTab(m_services, m_frame.tabBody);
        placeTab(m_spaceTab);
        m_spaceTab->setConfig(spaceTabConfig());
    }
}

// Works for the three tabs built from a MemoInboxTabContext; the space tab takes the services and
// a config instead and is made in placeShownTab.
template <typename Tab> void MemoInboxScreens::showTab(QPointer<Tab>& shown)
{
    if (shown)
        return;
    shown = new Tab(tabContext(), m_frame.tabBody);
    placeTab(shown);
    // Drawn once placed, at the size its place gives it.
    shown->refresh();
}

SpaceManagementTabConfig MemoInboxScreens::spaceTabConfig() const
{
    const MemoInboxSpace& shown = m_state.config().space;
    const MemoInboxModeration& moderation = m_state.config().moderation;
    SpaceManagementTabConfig space;
    space.members = shownMembers();
    space.isOwner = shown.isOwner;
    // In a personal space both callbacks stay empty, even if the config supplies them, so inviting
    // and leaving are not offered.
    if (!shown.isPersonal) {
        space.onInviteMembers = shown.onInviteMembers;
        space.onLeaveSpace = shown.onLeaveSpace;
    }
    space.onAddSpace = shown.onAddSpace;
    // A report names its space, so without a space id reporting is not offered. The callback and
    // the id are copied into the lambda, which keeps working when the page's config is replaced.
    if (moderation.onReportMember && shown.id) {
        space.onReportMember = [report = moderation.onReportMember, spaceId = *shown.id](QString userId,
                                                                                         ReportDraft draft) {
            return report(draft.toUserReport(spaceId, std::move(userId)));
        };
    }
    space.onBlockMember = moderation.onBlockMember;
    return space;
}

void MemoInboxScreens::dismissInputFocus()
{
    // What follows (a tab change, a sheet, another screen) may read the draft.
    if (MemoComposer* composer = shownComposer()) {
        // Text still being composed in an input method is not yet part of the document, so it is
        // committed before the focus goes.
        composer->edit()->commitComposition();
        composer->edit()->clearFocus();
    }
    // The focus may also sit in a field outside the composer, and there may be no composer on the
    // shown tab.
    if (QWidget* focused = m_page.focusWidget())
        focused->clearFocus();
}

void MemoInboxScreens::selectDestination(int index)
{
    dismissInputFocus();
    // Only arriving from another tab starts a new inbox session; choosing the inbox while on it
    // keeps the session. The reset precedes setTabIndex because the tabChanged handler builds the
    // new tab from the state.
    if (index == InboxTabs::inbox && m_state.tabIndex() != InboxTabs::inbox)
        m_state.resetInboxSession();
    m_state.setTabIndex(index);
    // The selection is dropped on every choice, also when the index stays the same.
    m_state.setSelectedMemoIds({});
    if (const auto& onTabChanged = m_state.config().onTabChanged)
        onTabChanged(index);
}

// Takes the memo pointer by value, so the coroutine holds the memo itself while the window changes
// its form.
QCoro::Task<> MemoInboxScreens::showMemoDetails(MemoPtr memo)
{
    QPointer<MemoInboxScreens> guard(this);
    dismissInputFocus();
    // The detail page opens in the normal window.
    WindowsShell* shell = m_state.config().windowsShell;
    if (shell && shell->compact()) {
        co_await shell->toggleCompact();
        if (!guard)
            co_return;
    }
    // Comes after the window change, so canRecordExposure, if asked, sees the shell as the toggle
    // left it.
    m_seenReporter->recordExposure(*memo);
    m_seenReporter->acknowledge(memo->id());
    MemoDetailPageSetup setup = detailPageSetup(*memo);
    co_await MemoDetailPage::open(&m_page, std::move(setup));
}

MemoDetailPageSetup MemoInboxScreens::detailPageSetup(const Memo& memo) const
{
    const MemoInboxPageConfig& config = m_state.config();
    const QList<MemoSpaceMember>& members = config.space.members;
    const QString& author = memo.authorId();
    const auto isAuthor = [&author](const MemoSpaceMember& member) { return member.userId == author; };
    const bool authorGone =
        author == kDeletedUserId || (!members.isEmpty() && std::none_of(members.cbegin(), members.cend(), isAuthor));
    MemoDetailPageSetup setup;
    setup.store = &m_store;
    setup.picker = config.attachmentPicker;
    setup.memoId = memo.id();
    // Authors may delete their own memos, and the owner those of authors who left. With members A
    // and B and owner A, a memo by C can be deleted by A but not by B. With an empty member list,
    // only kDeletedUserId counts as gone.
    setup.canDelete = author == m_store.currentUserId() || (config.space.isOwner && authorGone);
    setup.onReportMemo = config.moderation.onReportMemo;
    setup.askReport = askMemoReport;
    setup.services = m_services;
    return setup;
}

QCoro::Task<> MemoInboxScreens::showSpaceSwitcher()
{
    // The flag stops a second request from opening another menu while the first is still awaited.
    if (!canManageSpaces() || m_switcherOpen)
        co_return;
    dismissInputFocus();
    OverlayHost* host = OverlayHost::of(&m_page);
    QWidget* anchor = m_appBar->titleAnchor();
    if (!host || !anchor->isVisible())
        co_return;
    const MemoInboxSpace& space = m_state.config().space;
    QPointer<MemoInboxScreens> guard(this);
    auto* menu = new SpaceSwitcherMenu(space.destinations, space.id, static_cast<bool>(space.onAddSpace));
    QPointer<SpaceSwitcherMenu> menuGuard(menu);
    m_switcherOpen = true;
    if (space.refreshDestinations) {
        const auto refreshList = space.refreshDestinations;
        // The lambda captures nothing and takes the menu and the loader as parameters: parameters
        // are copied into the coroutine, while captures would die with the lambda at the end of
        // this block. The menu is guarded because the list may arrive after it has closed.
        auto refresh = [](QPointer<SpaceSwitcherMenu> menu, decltype(refreshList) load) -> QCoro::Task<> {
            const QList<MemoSpaceDestination> fresh = co_await load();
            if (menu)
                menu->setCurrentValues(fresh);
        };
        // Not awaited, so the menu opens at once with the known destinations and takes the fresh
        // ones when they come.
        startWithoutWaiting(refresh(menuGuard, refreshList), QStringLiteral("Space new memo counts are unavailable: "));
    }
    const AppBarStyle& style = kAppBarStyle;
    // The overlay lies beside the page, not above it in the widget tree.
    const QPoint topLeft = host->mapFromGlobal(anchor->mapToGlobal(QPoint(0, anchor->height() + style.menuAnchorGap)));
    // The rectangle is an anchor one pixel high, below the title: a title 30 high with a gap of 4
    // puts it 34 below the title's top edge.
    const std::optional<QVariant> result = co_await host->showMenu(menu, QRect(topLeft, QSize(style.menuWidth, 1)));
    // Must precede any use of a member, as the page may have been closed with the menu open.
    if (!guard)
        co_return;
    m_switcherOpen = false;
    const std::optional<SpaceSwitchResult> choice = result ? SpaceSwitcherMenu::decode(*result) : std::nullopt;
    if (!choice)
        co_return;
    // The config is read again, since it may have been replaced while the menu was open and the
    // callbacks with it.
    const MemoInboxSpace& current = m_state.config().space;
    if (choice->addSpace) {
        if (current.onAddSpace)
            current.onAddSpace();
    } else if (choice->spaceId && current.onSelectSpace) {
        current.onSelectSpace(*choice->spaceId);
    }
}

// Without a navigator above the page nothing opens, though the focus is already dropped and the
// composed text committed. The result of the push is not awaited, as nothing here depends on the
// settings closing.
void MemoInboxScreens::showSettings()
{
    dismissInputFocus();
    Navigator* navigator = Navigator::of(&m_page);
    if (!navigator)
        return;
    [[maybe_unused]] const auto closed = navigator->push(new SettingsPage(m_services, m_state));
}

}  // namespace orsel
