#include "features/memos/presentation/inbox/memo_inbox_screens.h"

#include "core/async/start_without_waiting.h"
#include "core/platform/windows_shell.h"
#include "core/presentation/desktop/windows_window_drag_area.h"
#include "core/async/after_next_frame.h"
#include "core/presentation/overlay_host.h"
#include "features/memos/application/memo_inbox_session.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/domain/deleted_user.h"
#include "features/memos/presentation/shared/app_bar_style.h"
#include "features/memos/presentation/sheets/date_picker_sheet.h"
#include "features/memos/presentation/inbox/inbox_app_bar.h"
#include "features/memos/presentation/calendar/memo_calendar_tab.h"
#include "features/memos/presentation/composer/memo_composer.h"
#include "features/memos/presentation/composer/memo_composer_edit.h"
#include "features/memos/presentation/composer/memo_composer_flow.h"
#include "features/memos/presentation/detail/memo_detail_page.h"
#include "features/memos/presentation/detail/memo_report_request.h"
#include "features/memos/presentation/inbox/memo_done_tab.h"
#include "features/memos/presentation/inbox/memo_inbox_selection.h"
#include "features/memos/presentation/inbox/memo_inbox_tab.h"
#include "features/memos/presentation/list/memo_list_view.h"
#include "features/memos/presentation/inbox/memo_seen_gate.h"
#include "features/memos/presentation/inbox/memo_seen_reporter.h"
#include "features/memos/presentation/sheets/orsel_bim_confirm_dialog.h"
#include "features/memos/presentation/inbox/soft_bottom_navigation.h"
#include "features/memos/presentation/space/space_management_tab.h"
#include "features/memos/presentation/switcher/space_switcher_menu.h"
#include "features/memos/presentation/settings/settings_page.h"
#include "features/memos/presentation/shared/memo_message_bars.h"
#include "core/presentation/navigator.h"

#include <QTextDocument>
#include <QVBoxLayout>

namespace orsel {

namespace {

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

MemoInboxScreens::MemoInboxScreens(Setup setup) : QObject(setup.page), m_setup(std::move(setup))
{
    const MemoInboxPageConfig& config = this->config();
    auto services = std::make_shared<MemoScreenServices>();
    services->ports = config.ports;
    // Pieces that outlive the page (a row deleted later) find no message bars instead of a freed page.
    services->messageBars = [page = QPointer<QWidget>(m_setup.page), bars = m_setup.messageBars]() -> MessageBarModel* {
        return page ? bars() : nullptr;
    };
    services->attachmentCache = config.attachmentCache;
    services->spaceId = config.space.id.value_or(QString());
    m_services = std::move(services);

    const auto showError = m_setup.showError;
    m_seenReporter = new MemoSeenReporter(MemoSeenReporter::Setup{m_setup.store, m_setup.inboxSession,
                                                                  [this] { return canRecordExposure(); },
                                                                  config.space.onNewMemoSeen, showError},
                                          this);
    connect(m_seenReporter, &MemoSeenReporter::acknowledged, this, &MemoInboxScreens::refresh);

    m_selection = new MemoInboxSelection(
        MemoInboxSelection::Setup{m_setup.store, m_setup.selectedMemoIds, m_setup.setSelectedMemoIds,
                                  [this](ConfirmDialogOptions options) {
                                      return showOrselBimConfirmDialog(m_setup.page, std::move(options));
                                  },
                                  m_setup.messageBars, showError},
        this);

    MemoComposerFlow::Setup composer;
    composer.store = m_setup.store;
    composer.picker = config.attachmentPicker;
    composer.draft = m_setup.memoDraft;
    composer.setDraft = [this](MemoEditorDraftPtr draft) {
        m_setup.setMemoDraft(std::move(draft));
        refresh();
    };
    composer.text = [this] { return m_setup.composerDocument->toPlainText(); };
    composer.setText = [this](const QString& text) { m_setup.composerDocument->setPlainText(text); };
    composer.focusComposer = [this] {
        QPointer<MemoInboxScreens> guard(this);
        afterNextFrame(this, [guard] {
            if (MemoComposer* composer = guard ? guard->shownComposer() : nullptr)
                composer->focusInput();
        });
    };
    composer.dismissFocus = [this] { dismissInputFocus(); };
    composer.chooseDate = [this](OptionalDateTime dueOn, OptionalDateTime remindAt) {
        return showDatePickerSheet(m_setup.page, dueOn, remindAt, m_services->ports.clock);
    };
    composer.messageBars = m_setup.messageBars;
    composer.showError = showError;
    composer.now = m_services->ports.clock;
    m_composerFlow = new MemoComposerFlow(std::move(composer), this);

    buildAppBar();
    buildNavigation();
    connect(this, &MemoInboxScreens::pageRedrawn, this, &MemoInboxScreens::refresh);
    refresh();
}

MemoInboxScreens::~MemoInboxScreens() = default;

MemoCalendarTab* MemoInboxScreens::calendarTab() const
{
    return m_calendarTab;
}

MemoComposer* MemoInboxScreens::shownComposer() const
{
    if (m_inboxTab)
        return m_inboxTab->composer();
    if (m_calendarTab)
        return m_calendarTab->composer();
    return nullptr;
}

bool MemoInboxScreens::isCompact() const
{
    const WindowsShell* shell = config().windowsShell;
    return shell && shell->compact();
}

bool MemoInboxScreens::canRecordExposure() const
{
    const WindowsShell* shell = config().windowsShell;
    MemoSeenGateInput input;
    input.resumed = m_setup.lifecycleState() == AppLifecycleState::resumed;
    input.tabIndex = m_setup.tabIndex();
    input.hasShell = shell != nullptr;
    if (shell) {
        input.compact = shell->compact();
        input.focused = shell->focused();
        input.visible = shell->visible();
        input.minimized = shell->minimized();
    }
    return canRecordMemoExposure(input);
}

bool MemoInboxScreens::canManageSpaces() const
{
    const MemoInboxSpace& space = config().space;
    return !space.destinations.isEmpty() && (space.onSelectSpace || space.onAddSpace);
}

bool MemoInboxScreens::isMine(const Memo& memo) const
{
    return memo.authorId() == m_setup.store->currentUserId();
}

QList<MemoSpaceMember> MemoInboxScreens::shownMembers() const
{
    const MemoInboxSpace& space = config().space;
    if (!space.members.isEmpty())
        return space.members;
    MemoStore* store = m_setup.store;
    return {MemoSpaceMember{store->currentUserId(), store->currentUserName(), true, space.isOwner}};
}

void MemoInboxScreens::buildAppBar()
{
    QWidget* slot = m_setup.appBarSlot;
    WindowsShell* shell = config().windowsShell;
    if (!shell) {
        m_appBar = new InboxAppBar(nullptr, slot);
        slotLayout(slot)->addWidget(m_appBar);
        return;
    }
    // The drag area of the compact window is built around the bar once and only switched on
    // there: moving the built bar into it would restyle the bar under the theme's style sheet,
    // which took the title's font.
    m_dragArea = new WindowsWindowDragArea(shell, nullptr, slot);
    m_appBar = new InboxAppBar(shell, m_dragArea);
    m_dragArea->setChild(m_appBar);
    slotLayout(slot)->addWidget(m_dragArea);
}

void MemoInboxScreens::buildNavigation()
{
    m_navigation =
        new SoftBottomNavigation([this](int index) { selectDestination(index); }, m_setup.bottomNavigationSlot);
    slotLayout(m_setup.bottomNavigationSlot)->addWidget(m_navigation);
}

void MemoInboxScreens::refresh()
{
    // Refreshing a tab may synchronize the unread tracking and redraw; never re-enter.
    if (m_refreshing)
        return;
    m_refreshing = true;
    refreshAppBar();
    m_navigation->setSelectedIndex(m_setup.tabIndex());
    refreshTabBody();
    m_refreshing = false;
}

void MemoInboxScreens::refreshAppBar()
{
    const MemoInboxSpace& space = config().space;
    const bool compact = isCompact();
    InboxAppBar::State state;
    state.spaceName = space.name;
    state.personal = space.isPersonal;
    state.canManageSpaces = canManageSpaces();
    state.members = shownMembers();
    state.selectionCount = static_cast<int>(m_setup.selectedMemoIds().size());
    state.compact = compact;
    state.onOpenSwitcher = [this] {
        startWithoutWaiting(showSpaceSwitcher(), QStringLiteral("Space switcher failed: "));
    };
    state.onCloseSelection = [this] { m_selection->clearSelection(); };
    state.onOpenSettings = [this] { showSettings(); };
    state.onBulkDelete = [this] {
        startWithoutWaiting(m_selection->deleteSelectedMemos(), QStringLiteral("Bulk delete failed: "));
    };
    m_appBar->setState(state);

    // In the compact window the whole bar moves the window.
    if (m_dragArea) {
        m_dragArea->setActive(compact);
        m_dragArea->setObjectName(compact ? QStringLiteral("widgetDragHeader") : QString());
    }
}

void MemoInboxScreens::placeTab(QWidget* tab)
{
    QVBoxLayout* layout = slotLayout(m_setup.tabBody);
    if (layout->indexOf(tab) < 0)
        layout->addWidget(tab);
    tab->show();
}

void MemoInboxScreens::refreshTabBody()
{
    const int tab = shownTab();
    const MemoListSelection selection = listSelection();
    discardTabsOtherThan(tab);
    if (tab == InboxTabs::inbox)
        refreshInboxTab(selection);
    else if (tab == InboxTabs::done)
        refreshDoneTab(selection);
    else if (tab == InboxTabs::calendar)
        refreshCalendarTab(selection);
    else
        refreshSpaceTab();
}

int MemoInboxScreens::shownTab() const
{
    return isCompact() ? int(InboxTabs::inbox) : m_setup.tabIndex();
}

MemoListSelection MemoInboxScreens::listSelection()
{
    MemoListSelection selection;
    selection.selectedMemoIds = m_setup.selectedMemoIds();
    selection.selectionMode = !selection.selectedMemoIds.isEmpty();
    selection.onToggleSelection = [this](const MemoPtr& memo) { m_selection->toggleSelection(*memo); };
    selection.onStartSelection = [this](const MemoPtr& memo) { m_selection->startSelection(*memo); };
    selection.onOpenMemo = [this](const MemoPtr& memo) {
        startWithoutWaiting(showMemoDetails(memo), QStringLiteral("Memo details could not open: "));
    };
    return selection;
}

void MemoInboxScreens::discardTabsOtherThan(int tab)
{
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
}

void MemoInboxScreens::refreshInboxTab(const MemoListSelection& selection)
{
    if (!m_inboxTab) {
        m_inboxTab = new MemoInboxTab(m_services, m_setup.composerDocument, m_setup.tabBody);
        placeTab(m_inboxTab);
    }
    MemoStore* store = m_setup.store;
    MemoInboxTabConfig tabConfig;
    tabConfig.store = store;
    tabConfig.inboxSession = m_setup.inboxSession;
    tabConfig.composer = composerConfig();
    tabConfig.selection = selection;
    tabConfig.recordExposure = [this](const MemoPtr& memo) { return m_seenReporter->recordExposure(*memo); };
    tabConfig.onCompleteMemo = [this](const MemoPtr& memo) { completeMemo(memo); };
    QPointer<MemoStore> storeGuard(store);
    tabConfig.onReorderMemo = [storeGuard](MemoMove move) -> QCoro::Task<> {
        if (storeGuard)
            co_await storeGuard->reorderMemo(std::move(move));
    };
    tabConfig.messageBars = m_setup.messageBars;
    tabConfig.compact = isCompact();
    m_inboxTab->setConfig(std::move(tabConfig));
}

void MemoInboxScreens::refreshDoneTab(const MemoListSelection& selection)
{
    if (!m_doneTab) {
        m_doneTab = new MemoDoneTab(m_services, m_setup.tabBody);
        placeTab(m_doneTab);
    }
    MemoStore* store = m_setup.store;
    MemoDoneTabConfig done;
    done.memos = store->doneMemos();
    done.currentUserId = store->currentUserId();
    done.selection = selection;
    done.onReopenMemo = [this](const MemoPtr& memo) {
        startWithoutWaiting(m_selection->reopenMemo(memo->id()), QStringLiteral("Memo could not be reopened: "));
    };
    m_doneTab->setConfig(std::move(done));
}

MemoComposerConfig MemoInboxScreens::composerConfig() const
{
    MemoComposerConfig composer;
    const MemoEditorDraftPtr draft = m_setup.memoDraft();
    composer.dueOn = draft->dueOn();
    composer.remindAt = draft->remindAt();
    composer.addedAttachments = draft->addedAttachments();
    if (config().attachmentPicker) {
        composer.onPickImages = [this] {
            startWithoutWaiting(m_composerFlow->pickMemoImages(), QStringLiteral("Memo photos could not be picked: "));
        };
    }
    composer.onRemoveImage = [this](int index) { m_composerFlow->removeMemoImage(index); };
    composer.onChooseDate = [this] {
        startWithoutWaiting(m_composerFlow->chooseDate(), QStringLiteral("Memo date could not be chosen: "));
    };
    composer.onClearSchedule = [this] { m_composerFlow->clearMemoSchedule(); };
    composer.onSubmit = [this] {
        startWithoutWaiting(m_composerFlow->submitMemo(), QStringLiteral("Memo could not be sent: "));
    };
    return composer;
}

void MemoInboxScreens::completeMemo(const MemoPtr& memo)
{
    startWithoutWaiting(m_selection->completeMemo(memo->id()), QStringLiteral("Memo could not be completed: "));
}

void MemoInboxScreens::refreshCalendarTab(const MemoListSelection& selection)
{
    if (!m_calendarTab) {
        MemoCalendarTab::Setup setup;
        setup.composerDocument = m_setup.composerDocument;
        setup.preferences = config().preferences;
        m_calendarTab = new MemoCalendarTab(m_services, std::move(setup), m_setup.tabBody);
        placeTab(m_calendarTab);
    }
    MemoStore* store = m_setup.store;
    MemoCalendarTabConfig config;
    config.memos = store->memos();
    config.currentUserId = store->currentUserId();
    config.composer = composerConfig();
    config.selection = selection;
    config.onUseDateForMemo = [this](DateTime day) { m_composerFlow->useCalendarDateForMemo(day); };
    config.onCompleteMemo = [this](const MemoPtr& memo) { completeMemo(memo); };
    m_calendarTab->setConfig(std::move(config));
}

void MemoInboxScreens::refreshSpaceTab()
{
    if (!m_spaceTab) {
        m_spaceTab = new SpaceManagementTab(m_services, m_setup.tabBody);
        placeTab(m_spaceTab);
    }
    const MemoInboxSpace& shown = config().space;
    const MemoInboxModeration& moderation = config().moderation;
    SpaceManagementTabConfig space;
    space.members = shownMembers();
    space.isOwner = shown.isOwner;
    if (!shown.isPersonal) {
        space.onInviteMembers = shown.onInviteMembers;
        space.onLeaveSpace = shown.onLeaveSpace;
    }
    space.onAddSpace = shown.onAddSpace;
    if (moderation.onReportMember && shown.id) {
        space.onReportMember = [report = moderation.onReportMember, spaceId = *shown.id](QString userId,
                                                                                         ReportDraft draft) {
            return report(draft.toUserReport(spaceId, std::move(userId)));
        };
    }
    space.onBlockMember = moderation.onBlockMember;
    m_spaceTab->setConfig(std::move(space));
}

void MemoInboxScreens::dismissInputFocus()
{
    // What follows (a tab change, a sheet, another screen) may read the draft.
    if (MemoComposer* composer = shownComposer()) {
        composer->edit()->commitComposition();
        composer->edit()->clearFocus();
    }
    if (QWidget* focused = m_setup.page->focusWidget())
        focused->clearFocus();
}

void MemoInboxScreens::selectDestination(int index)
{
    dismissInputFocus();
    const int previous = m_setup.tabIndex();
    if (index == InboxTabs::inbox && previous != InboxTabs::inbox)
        m_setup.inboxSession->reset();
    m_setup.setTabIndex(index);
    // setSelectedMemoIds redraws; an empty selection is set even when it already was empty.
    m_setup.setSelectedMemoIds({});
    if (const auto& onTabChanged = config().onTabChanged)
        onTabChanged(index);
}

QCoro::Task<> MemoInboxScreens::showMemoDetails(MemoPtr memo)
{
    QPointer<MemoInboxScreens> guard(this);
    dismissInputFocus();
    // The detail page opens in the normal window.
    WindowsShell* shell = config().windowsShell;
    if (shell && shell->compact()) {
        co_await shell->toggleCompact();
        if (!guard)
            co_return;
    }
    m_seenReporter->recordExposure(*memo);
    m_seenReporter->acknowledge(memo->id());
    MemoDetailPageSetup setup = detailPageSetup(*memo);
    co_await MemoDetailPage::open(m_setup.page, std::move(setup));
}

MemoDetailPageSetup MemoInboxScreens::detailPageSetup(const Memo& memo) const
{
    const MemoInboxPageConfig& config = this->config();
    const QList<MemoSpaceMember>& members = config.space.members;
    MemoStore* store = m_setup.store;
    const QString& author = memo.authorId();
    const auto isAuthor = [&author](const MemoSpaceMember& member) { return member.userId == author; };
    const bool authorGone =
        author == kDeletedUserId || (!members.isEmpty() && std::none_of(members.cbegin(), members.cend(), isAuthor));
    MemoDetailPageSetup setup;
    setup.store = store;
    setup.picker = config.attachmentPicker;
    setup.memoId = memo.id();
    setup.canDelete = author == store->currentUserId() || (config.space.isOwner && authorGone);
    setup.onReportMemo = config.moderation.onReportMemo;
    setup.askReport = askMemoReport;
    setup.services = m_services;
    return setup;
}

QCoro::Task<> MemoInboxScreens::showSpaceSwitcher()
{
    if (!canManageSpaces() || m_switcherOpen)
        co_return;
    dismissInputFocus();
    OverlayHost* host = OverlayHost::of(m_setup.page);
    QWidget* anchor = m_appBar->titleAnchor();
    if (!host || !anchor->isVisible())
        co_return;
    const MemoInboxSpace& space = config().space;
    QPointer<MemoInboxScreens> guard(this);
    auto* menu = new SpaceSwitcherMenu(space.destinations, space.id, static_cast<bool>(space.onAddSpace));
    QPointer<SpaceSwitcherMenu> menuGuard(menu);
    m_switcherOpen = true;
    if (space.refreshDestinations) {
        const auto refreshList = space.refreshDestinations;
        auto refresh = [](QPointer<SpaceSwitcherMenu> menu, decltype(refreshList) load) -> QCoro::Task<> {
            const QList<MemoSpaceDestination> fresh = co_await load();
            if (menu)
                menu->setCurrentValues(fresh);
        };
        startWithoutWaiting(refresh(menuGuard, refreshList), QStringLiteral("Space new memo counts are unavailable: "));
    }
    const AppBarStyle& style = kAppBarStyle;
    // The overlay lies beside the page, not above it in the widget tree.
    const QPoint topLeft = host->mapFromGlobal(anchor->mapToGlobal(QPoint(0, anchor->height() + style.menuAnchorGap)));
    const std::optional<QVariant> result = co_await host->showMenu(menu, QRect(topLeft, QSize(style.menuWidth, 1)));
    if (!guard)
        co_return;
    m_switcherOpen = false;
    const std::optional<SpaceSwitchResult> choice = result ? SpaceSwitcherMenu::decode(*result) : std::nullopt;
    if (!choice)
        co_return;
    const MemoInboxSpace& current = config().space;
    if (choice->addSpace) {
        if (current.onAddSpace)
            current.onAddSpace();
    } else if (choice->spaceId && current.onSelectSpace) {
        current.onSelectSpace(*choice->spaceId);
    }
}

void MemoInboxScreens::showSettings()
{
    dismissInputFocus();
    Navigator* navigator = Navigator::of(m_setup.page);
    if (!navigator)
        return;
    // Read from the page each time the settings page is shown: a kept page may get new fields and
    // callbacks from its gate meanwhile, and a page that goes takes the settings page with it.
    QPointer<MemoInboxScreens> screens(this);
    auto fields = [screens]() -> std::optional<SettingsPageFields> {
        if (!screens)
            return std::nullopt;
        auto openPage = [screens](QString path) {
            if (screens)
                startWithoutWaiting(screens->openServicePage(std::move(path)),
                                    QStringLiteral("Service page could not be opened: "));
        };
        const MemoInboxPageConfig& config = screens->config();
        return settingsPageFieldsOf(config.account, config.moderation, config.space, *screens->m_setup.store,
                                    config.onOpenNotificationSettings, openPage);
    };
    auto* settings = new SettingsPage(m_services, fields, m_setup.page);
    connect(this, &MemoInboxScreens::pageRedrawn, settings, [settings] {
        if (!settings->isHidden())
            settings->refresh();
    });
    [[maybe_unused]] const auto closed = navigator->push(settings);
}

QCoro::Task<> MemoInboxScreens::openServicePage(QString path)
{
    QPointer<MemoInboxScreens> guard(this);
    const ServicePageOpener opener = config().servicePages;
    const bool opened = co_await opener.open(std::move(path));
    if (!guard || opened)
        co_return;
    if (MessageBarModel* bars = m_setup.messageBars())
        memo_bars::servicePageNotOpened().showOn(*bars);
}

}  // namespace orsel
