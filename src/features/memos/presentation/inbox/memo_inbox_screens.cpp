#include "features/memos/presentation/inbox/memo_inbox_screens.h"

#include "core/async/start_without_waiting.h"
#include "core/log/debug_log.h"
#include "core/platform/windows_shell.h"
#include "core/presentation/desktop/windows_window_drag_area.h"
#include "core/async/after_next_frame.h"
#include "core/presentation/overlay_host.h"
#include "core/util/app_failure.h"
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
#include "features/memos/presentation/inbox/memo_inbox_page.h"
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

MemoInboxScreens::MemoInboxScreens(MemoInboxPage& page) : QObject(&page), m_page(page)
{
    const MemoInboxPageConfig& config = m_page.config();
    auto services = std::make_shared<MemoScreenServices>();
    services->clock = config.clock;
    services->timers = config.timers;
    services->urlLauncher = config.urlLauncher;
    // Pieces that outlive the page (a row deleted later) find no message bars instead of a freed page.
    services->messageBars = [page = QPointer<MemoInboxPage>(&m_page)]() -> MessageBarModel* {
        return page ? page->messageBars() : nullptr;
    };
    services->attachmentCache = config.attachmentCache;
    services->downloads = config.downloads;
    services->spaceId = config.spaceId.value_or(QString());
    m_services = std::move(services);

    auto showError = [this](const std::exception& error) { m_page.showError(error); };
    m_seenReporter = new MemoSeenReporter(MemoSeenReporter::Setup{m_page.controller(), &m_page.inboxSession(),
                                                                  [this] { return canRecordExposure(); },
                                                                  config.onNewMemoSeen, showError},
                                          this);
    connect(m_seenReporter, &MemoSeenReporter::acknowledged, this, &MemoInboxScreens::refresh);

    m_selection = new MemoInboxSelection(
        MemoInboxSelection::Setup{
            m_page.controller(), [this] { return m_page.selectedMemoIds(); },
            [this](QSet<QString> ids) { m_page.setSelectedMemoIds(std::move(ids)); },
            [this](ConfirmDialogOptions options) { return showOrselBimConfirmDialog(&m_page, std::move(options)); },
            [this] { return m_page.messageBars(); }, showError},
        this);

    MemoComposerFlow::Setup composer;
    composer.store = m_page.controller();
    composer.picker = config.attachmentPicker;
    composer.draft = [this] { return m_page.memoDraft(); };
    composer.setDraft = [this](MemoEditorDraftPtr draft) {
        m_page.setMemoDraft(std::move(draft));
        refresh();
    };
    composer.text = [this] { return m_page.composerDocument()->toPlainText(); };
    composer.setText = [this](const QString& text) { m_page.composerDocument()->setPlainText(text); };
    composer.focusComposer = [this] {
        QPointer<MemoInboxScreens> guard(this);
        afterNextFrame(this, [guard] {
            if (MemoComposer* composer = guard ? guard->shownComposer() : nullptr)
                composer->focusInput();
        });
    };
    composer.dismissFocus = [this] { dismissInputFocus(); };
    composer.chooseDate = [this](OptionalDateTime dueOn, OptionalDateTime remindAt) {
        return showDatePickerSheet(&m_page, dueOn, remindAt, m_services->clock);
    };
    composer.messageBars = [this] { return m_page.messageBars(); };
    composer.showError = showError;
    composer.now = m_services->clock;
    m_composerFlow = new MemoComposerFlow(std::move(composer), this);

    buildAppBar();
    buildNavigation();
    connect(&m_page, &MemoInboxPage::contentRedrawn, this, &MemoInboxScreens::refresh);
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

bool MemoInboxScreens::canRecordExposure() const
{
    const WindowsShell* shell = m_page.config().windowsShell;
    MemoSeenGateInput input;
    input.resumed = m_page.lifecycleState() == AppLifecycleState::resumed;
    input.tabIndex = m_page.tabIndex();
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
    const MemoInboxPageConfig& config = m_page.config();
    return !config.spaceDestinations.isEmpty() && (config.onSelectSpace || config.onAddSpace);
}

bool MemoInboxScreens::isMine(const Memo& memo) const
{
    return memo.authorId() == m_page.controller()->currentUserId();
}

QList<MemoSpaceMember> MemoInboxScreens::shownMembers() const
{
    const MemoInboxPageConfig& config = m_page.config();
    if (!config.members.isEmpty())
        return config.members;
    MemoStore* store = m_page.controller();
    return {MemoSpaceMember{store->currentUserId(), store->currentUserName(), true, config.isOwner}};
}

void MemoInboxScreens::buildAppBar()
{
    QWidget* slot = m_page.appBarSlot();
    WindowsShell* shell = m_page.config().windowsShell;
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
        new SoftBottomNavigation([this](int index) { selectDestination(index); }, m_page.bottomNavigationSlot());
    slotLayout(m_page.bottomNavigationSlot())->addWidget(m_navigation);
}

void MemoInboxScreens::refresh()
{
    // Refreshing a tab may synchronize the unread tracking and redraw; never re-enter.
    if (m_refreshing)
        return;
    m_refreshing = true;
    refreshAppBar();
    m_navigation->setSelectedIndex(m_page.tabIndex());
    refreshTabBody();
    m_refreshing = false;
}

void MemoInboxScreens::refreshAppBar()
{
    const MemoInboxPageConfig& config = m_page.config();
    const bool compact = m_page.isCompact();
    InboxAppBar::State state;
    state.spaceName = config.spaceName;
    state.personal = config.isPersonalSpace;
    state.canManageSpaces = canManageSpaces();
    state.members = shownMembers();
    state.selectionCount = static_cast<int>(m_page.selectedMemoIds().size());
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
    QVBoxLayout* layout = slotLayout(m_page.tabBody());
    if (layout->indexOf(tab) < 0)
        layout->addWidget(tab);
    tab->show();
}

void MemoInboxScreens::refreshTabBody()
{
    MemoStore* store = m_page.controller();
    const bool compact = m_page.isCompact();
    const int tab = compact ? int(InboxTabs::inbox) : m_page.tabIndex();
    MemoListSelection selection;
    selection.selectedMemoIds = m_page.selectedMemoIds();
    selection.selectionMode = !selection.selectedMemoIds.isEmpty();
    selection.onToggleSelection = [this](const MemoPtr& memo) { m_selection->toggleSelection(*memo); };
    selection.onStartSelection = [this](const MemoPtr& memo) { m_selection->startSelection(*memo); };
    selection.onOpenMemo = [this](const MemoPtr& memo) {
        startWithoutWaiting(showMemoDetails(memo), QStringLiteral("Memo details could not open: "));
    };

    // Another tab discards the state of the one shown; compact and normal inbox share one.
    if (tab != InboxTabs::inbox && m_inboxTab) {
        m_inboxTab->deleteLater();
        m_inboxTab = nullptr;
    }
    if (tab != InboxTabs::done && m_doneTab) {
        m_doneTab->deleteLater();
        m_doneTab = nullptr;
    }
    if (tab != InboxTabs::calendar && m_calendarTab) {
        m_calendarTab->deleteLater();
        m_calendarTab = nullptr;
    }
    if (tab != InboxTabs::space && m_spaceTab) {
        m_spaceTab->deleteLater();
        m_spaceTab = nullptr;
    }

    if (tab == InboxTabs::inbox) {
        if (!m_inboxTab) {
            m_inboxTab = new MemoInboxTab(m_services, m_page.composerDocument(), m_page.tabBody());
            placeTab(m_inboxTab);
        }
        MemoInboxTabConfig tabConfig;
        tabConfig.store = store;
        tabConfig.inboxSession = &m_page.inboxSession();
        tabConfig.composer = composerConfig();
        tabConfig.selection = selection;
        tabConfig.recordExposure = [this](const MemoPtr& memo) { return m_seenReporter->recordExposure(*memo); };
        tabConfig.onCompleteMemo = [this](const MemoPtr& memo) { completeMemo(memo); };
        QPointer<MemoStore> storeGuard(store);
        tabConfig.onReorderMemo = [storeGuard](MemoMove move) -> QCoro::Task<> {
            if (storeGuard)
                co_await storeGuard->reorderMemo(std::move(move));
        };
        tabConfig.messageBars = [this] { return m_page.messageBars(); };
        tabConfig.compact = compact;
        m_inboxTab->setConfig(std::move(tabConfig));
        return;
    }
    if (tab == InboxTabs::done) {
        if (!m_doneTab) {
            m_doneTab = new MemoDoneTab(m_services, m_page.tabBody());
            placeTab(m_doneTab);
        }
        MemoDoneTabConfig done;
        done.memos = store->doneMemos();
        done.currentUserId = store->currentUserId();
        done.selection = selection;
        done.onReopenMemo = [this](const MemoPtr& memo) {
            startWithoutWaiting(m_selection->reopenMemo(memo->id()), QStringLiteral("Memo could not be reopened: "));
        };
        m_doneTab->setConfig(std::move(done));
        return;
    }
    if (tab == InboxTabs::calendar) {
        refreshCalendarTab(selection);
        return;
    }
    refreshSpaceTab();
}

MemoComposerConfig MemoInboxScreens::composerConfig() const
{
    MemoComposerConfig composer;
    const MemoEditorDraftPtr& draft = m_page.memoDraft();
    composer.dueOn = draft->dueOn();
    composer.remindAt = draft->remindAt();
    composer.addedAttachments = draft->addedAttachments();
    if (m_page.config().attachmentPicker) {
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
        setup.composerDocument = m_page.composerDocument();
        setup.preferences = m_page.config().preferences;
        m_calendarTab = new MemoCalendarTab(m_services, std::move(setup), m_page.tabBody());
        placeTab(m_calendarTab);
    }
    MemoStore* store = m_page.controller();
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
        m_spaceTab = new SpaceManagementTab(m_services, m_page.tabBody());
        placeTab(m_spaceTab);
    }
    const MemoInboxPageConfig& config = m_page.config();
    SpaceManagementTabConfig space;
    space.members = shownMembers();
    space.isOwner = config.isOwner;
    if (!config.isPersonalSpace) {
        space.onInviteMembers = config.onInviteMembers;
        space.onLeaveSpace = config.onLeaveSpace;
    }
    space.onAddSpace = config.onAddSpace;
    if (config.onReportMember && config.spaceId) {
        space.onReportMember = [report = config.onReportMember, spaceId = *config.spaceId](QString userId,
                                                                                           ReportDraft draft) {
            return report(draft.toUserReport(spaceId, std::move(userId)));
        };
    }
    space.onBlockMember = config.onBlockMember;
    m_spaceTab->setConfig(std::move(space));
}

void MemoInboxScreens::dismissInputFocus()
{
    // What follows (a tab change, a sheet, another screen) may read the draft.
    if (MemoComposer* composer = shownComposer()) {
        composer->edit()->commitComposition();
        composer->edit()->clearFocus();
    }
    if (QWidget* focused = m_page.focusWidget())
        focused->clearFocus();
}

void MemoInboxScreens::selectDestination(int index)
{
    dismissInputFocus();
    const int previous = m_page.tabIndex();
    if (index == InboxTabs::inbox && previous != InboxTabs::inbox)
        m_page.inboxSession().reset();
    m_page.setTabIndex(index);
    // setSelectedMemoIds redraws; an empty selection is set even when it already was empty.
    m_page.setSelectedMemoIds({});
    if (const auto& onTabChanged = m_page.config().onTabChanged)
        onTabChanged(index);
}

QCoro::Task<> MemoInboxScreens::showMemoDetails(MemoPtr memo)
{
    QPointer<MemoInboxScreens> guard(this);
    dismissInputFocus();
    // The detail page opens in the normal window.
    WindowsShell* shell = m_page.config().windowsShell;
    if (shell && shell->compact()) {
        co_await shell->toggleCompact();
        if (!guard)
            co_return;
    }
    m_seenReporter->recordExposure(*memo);
    m_seenReporter->acknowledge(memo->id());
    MemoDetailPageSetup setup = detailPageSetup(*memo);
    co_await MemoDetailPage::open(&m_page, std::move(setup));
}

MemoDetailPageSetup MemoInboxScreens::detailPageSetup(const Memo& memo) const
{
    const MemoInboxPageConfig& config = m_page.config();
    MemoStore* store = m_page.controller();
    const QString& author = memo.authorId();
    const bool authorGone = author == QLatin1String("__deleted_user__") ||
                            (!config.members.isEmpty() && std::none_of(config.members.cbegin(), config.members.cend(),
                                                                       [&author](const MemoSpaceMember& member) {
                                                                           return member.userId == author;
                                                                       }));
    MemoDetailPageSetup setup;
    setup.store = store;
    setup.picker = config.attachmentPicker;
    setup.memoId = memo.id();
    setup.canDelete = author == store->currentUserId() || (config.isOwner && authorGone);
    setup.onReportMemo = config.onReportMemo;
    setup.askReport = askMemoReport;
    setup.services = m_services;
    return setup;
}

QCoro::Task<> MemoInboxScreens::showSpaceSwitcher()
{
    if (!canManageSpaces() || m_switcherOpen)
        co_return;
    dismissInputFocus();
    OverlayHost* host = OverlayHost::of(&m_page);
    QWidget* anchor = m_appBar->titleAnchor();
    if (!host || !anchor->isVisible())
        co_return;
    const MemoInboxPageConfig& config = m_page.config();
    QPointer<MemoInboxScreens> guard(this);
    auto* menu = new SpaceSwitcherMenu(config.spaceDestinations, config.spaceId, static_cast<bool>(config.onAddSpace));
    QPointer<SpaceSwitcherMenu> menuGuard(menu);
    m_switcherOpen = true;
    if (config.refreshSpaceDestinations) {
        const auto refreshList = config.refreshSpaceDestinations;
        [](QPointer<SpaceSwitcherMenu> menu, decltype(refreshList) load) -> QCoro::Task<> {
            try {
                const QList<MemoSpaceDestination> fresh = co_await load();
                if (menu)
                    menu->setCurrentValues(fresh);
            } catch (const std::exception& error) {
                debugLine(QStringLiteral("Space new memo counts are unavailable: ") + describeError(error));
            }
        }(menuGuard, refreshList);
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
    const MemoInboxPageConfig& current = m_page.config();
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
    Navigator* navigator = Navigator::of(&m_page);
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
        return settingsPageFieldsOf(screens->m_page.config(), *screens->m_page.controller(), openPage);
    };
    auto* settings = new SettingsPage(m_services, fields, &m_page);
    connect(&m_page, &MemoInboxPage::contentRedrawn, settings, [settings] {
        if (!settings->isHidden())
            settings->refresh();
    });
    [[maybe_unused]] const auto closed = navigator->push(settings);
}

QCoro::Task<> MemoInboxScreens::openServicePage(QString path)
{
    QPointer<MemoInboxScreens> guard(this);
    const ServicePageOpener opener = m_page.config().servicePages;
    const bool opened = co_await opener.open(std::move(path));
    if (!guard || opened)
        co_return;
    if (MessageBarModel* bars = m_page.messageBars())
        memo_bars::servicePageNotOpened().showOn(*bars);
}

}  // namespace orsel
