#include "features/memos/presentation/inbox/memo_inbox_page.h"

#include "core/async/after_next_frame.h"
#include "core/async/start_without_waiting.h"
#include "core/platform/share_receiver.h"
#include "core/platform/timer_factory.h"
#include "core/platform/windows_shell.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/message_bar_floor.h"
#include "core/presentation/navigator.h"
#include "features/memos/application/memo_attachment_picker.h"
#include "features/memos/application/memo_controller.h"
#include "features/memos/presentation/inbox/demo_memo_photo_cleaner.h"
#include "features/memos/presentation/inbox/inbox_style.h"
#include "features/memos/presentation/inbox/memo_inbox_body.h"
#include "features/memos/presentation/inbox/memo_inbox_screens.h"
#include "features/memos/presentation/page/memo_composer_flow.h"
#include "features/memos/presentation/share/shared_text_flow.h"
#include "features/memos/presentation/shared/memo_message_bars.h"

#include <QPointer>
#include <QVBoxLayout>

namespace orsel {
namespace {

constexpr std::chrono::seconds kRepaintInterval{60};

// Checks the platform inputs the page cannot do without (a missing one is a wiring fault of its
// builder) and answers the config's store, or a demonstration store that the page owns.
MemoStore* checkedStore(MemoInboxPageConfig& config, std::unique_ptr<MemoController>& owned)
{
    requireTimers(config.ports.timers);
    config.ports.clock = requireClock(std::move(config.ports.clock));
    if (!config.ports.makeShareReceiver)
        throw std::invalid_argument("a share receiver is required");
    if (config.store)
        return config.store;
    owned = MemoController::demo(config.ports.clock);
    return owned.get();
}

}  // namespace

MemoInboxPage::MemoInboxPage(MemoInboxPageConfig config, QWidget* parent)
    : QWidget(parent), m_controller(checkedStore(config, m_ownedController)), m_state(*m_controller, std::move(config))
{
    setObjectName(QStringLiteral("memoInboxPage"));
    setGroundColor(this, kInboxStyle.pageBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The app bar and the bottom navigation are placed here; their content comes with the app
    // bar and the tab navigation.
    m_appBar = new QWidget(this);
    m_appBar->setObjectName(QStringLiteral("memoInboxAppBar"));
    layout->addWidget(m_appBar);
    m_body = new MemoInboxBody(this);
    layout->addWidget(m_body, 1);
    m_bottomNavigation = new QWidget(this);
    m_bottomNavigation->setObjectName(QStringLiteral("memoInboxBottomNavigation"));
    // Message bars float above the bottom navigation, never over it.
    MessageBarFloor::mark(m_bottomNavigation);
    layout->addWidget(m_bottomNavigation);

    const MemoInboxPageConfig& inputs = m_state.config();
    if (m_ownedController && inputs.attachmentPicker)
        m_demoPhotos = new DemoMemoPhotoCleaner(m_ownedController.get(), inputs.attachmentPicker, this);
    // The frame follows before the screens do, which then draw into it at its new size.
    if (WindowsShell* shell = inputs.windowsShell)
        connect(shell, &ChangeNotifier::changed, this, &MemoInboxPage::refreshFrame);
    connect(&m_state, &MemoInboxPageState::selectionChanged, this, &MemoInboxPage::refreshFrame);
    createScreens();
    start();
    createSharedTextFlow();
}

void MemoInboxPage::createScreens()
{
    m_screens = new MemoInboxScreens(*this, MemoInboxScreens::Frame{m_appBar, m_bottomNavigation, tabBody()},
                                     *m_controller, m_state);
}

void MemoInboxPage::createSharedTextFlow()
{
    SharedTextFlow::Setup setup;
    setup.page = this;
    setup.clock = m_state.config().ports.clock;
    setup.showError = [this](const std::exception& error) { showError(error); };
    setup.dismissInputFocus = [this] { m_screens->dismissInputFocus(); };
    m_sharedTexts = new SharedTextFlow(m_state, std::move(setup));
}

MemoInboxPage::~MemoInboxPage()
{
    const MemoInboxPageConfig& config = m_state.config();
    if (config.ports.lifecycle)
        disconnect(config.ports.lifecycle, nullptr, this, nullptr);
    if (m_repaintTimer)
        m_repaintTimer->cancel();
    m_repaintTimer.reset();
    // Photos staged in the composer but never sent are deleted; the picker owns the files. Photos
    // of a send still running belong to the new memo.
    QList<MemoAttachmentDraft> unsent;
    for (const MemoAttachmentDraft& draft : m_state.memoDraft()->addedAttachments()) {
        const QList<MemoAttachmentDraft>& sending = m_screens->composerFlow()->attachmentsBeingSent();
        if (std::none_of(sending.begin(), sending.end(),
                         [&](const MemoAttachmentDraft& each) { return each.localPath == draft.localPath; }))
            unsent.append(draft);
    }
    if (config.attachmentPicker && !unsent.isEmpty())
        startWithoutWaiting(config.attachmentPicker->discardDrafts(unsent),
                            QStringLiteral("Memo photo drafts could not be deleted: "));
    if (m_ownedController) {
        // The demonstration memos go with the page, and with them the only use of their photos.
        if (m_demoPhotos)
            m_demoPhotos->discardAll();
        disconnect(m_ownedController.get(), nullptr, this, nullptr);
        m_ownedController->dispose();
    }
    // The receiver goes with its own release, which may finish after the page is gone.
    if (m_shareReceiver) {
        startWithoutWaiting(
            [](std::unique_ptr<ShareReceiver> receiver) -> QCoro::Task<> {
                co_await receiver->dispose();
            }(std::move(m_shareReceiver)),
            QStringLiteral("Share receiver could not be released: "));
    }
}

void MemoInboxPage::start()
{
    const MemoInboxPageConfig& config = m_state.config();
    m_shareReceiver = config.ports.makeShareReceiver();

    // Connected after the screens, so that a change is told once they drew it.
    connect(m_controller, &ChangeNotifier::changed, this, &MemoInboxPage::announceRedraw);
    if (config.windowsShell)
        connect(config.windowsShell, &ChangeNotifier::changed, this, &MemoInboxPage::announceRedraw);
    for (const auto changed :
         {&MemoInboxPageState::configChanged, &MemoInboxPageState::selectionChanged, &MemoInboxPageState::tabChanged,
          &MemoInboxPageState::lifecycleChanged, &MemoInboxPageState::inboxSessionReset})
        connect(&m_state, changed, this, &MemoInboxPage::announceRedraw);
    if (AppLifecycle* lifecycle = config.ports.lifecycle)
        connect(lifecycle, &AppLifecycle::stateChanged, this, &MemoInboxPage::onLifecycleChanged);

    m_repaintTimer = config.ports.timers->startPeriodic(kRepaintInterval, this, [this] {
        // Relative times and the today line move on; nothing is redrawn in the background.
        if (m_state.lifecycleState() != AppLifecycleState::resumed)
            return;
        m_screens->refresh();
        announceRedraw();
    });

    refreshFrame();
    QMetaObject::invokeMethod(
        this, [this] { m_eventLoopTurned = true; }, Qt::QueuedConnection);

    QPointer<MemoInboxPage> guard(this);
    afterNextFrame(this, [this, guard] {
        if (!guard)
            return;
        if (Navigator* navigator = Navigator::of(this))
            navigator->setBackGuard(this, [guard] { return !guard || guard->allowBack(); });
        startWithoutWaiting(m_shareReceiver->start([guard](const QString& text) {
            if (guard)
                guard->handleSharedText(text);
        }),
                            QStringLiteral("Share receiver could not start: "));
        startWithoutWaiting(m_controller->initialize(), QStringLiteral("Memo store could not start: "));
    });
}

void MemoInboxPage::updateConfig(MemoInboxPageConfig config)
{
    config.store = m_state.config().store;
    config.initialTabIndex = m_state.config().initialTabIndex;
    m_state.setConfig(std::move(config));
}

bool MemoInboxPage::isCompact() const
{
    return m_state.isCompact();
}

QWidget* MemoInboxPage::tabBody() const
{
    return m_body->tabBody();
}

void MemoInboxPage::announceRedraw()
{
    update();
    // A redraw still waiting in the queue draws this change too.
    if (m_redrawPending)
        return;
    // From the first turn of the event loop until the page has drawn once, the changes of the
    // start (the window shown and activated, the store's first answers) come in a burst: they
    // are told together, once, behind them.
    if (m_eventLoopTurned && !m_painted) {
        m_redrawPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_redrawPending = false;
                Q_EMIT contentRedrawn();
            },
            Qt::QueuedConnection);
        return;
    }
    Q_EMIT contentRedrawn();
}

void MemoInboxPage::paintEvent(QPaintEvent* event)
{
    m_painted = true;
    QWidget::paintEvent(event);
}

void MemoInboxPage::refreshFrame()
{
    const InboxStyle& style = kInboxStyle;
    const bool compact = isCompact();
    m_appBar->setFixedHeight(compact ? style.compactAppBarHeight : style.appBarHeight);
    m_bottomNavigation->setFixedHeight(style.bottomNavigationHeight);
    m_bottomNavigation->setVisible(!m_state.isSelectionMode() && !compact);
    m_body->setCompact(compact);
}

void MemoInboxPage::onLifecycleChanged(AppLifecycleState state)
{
    const AppLifecycleState previous = m_state.lifecycleState();
    m_state.setLifecycleState(state);
    if (state == AppLifecycleState::resumed && previous != AppLifecycleState::resumed)
        startWithoutWaiting(returnFromBackground(m_state.lifecycleGeneration()),
                            QStringLiteral("Memo sync could not resume: "));
}

QCoro::Task<> MemoInboxPage::returnFromBackground(int generation)
{
    QPointer<MemoInboxPage> guard(this);
    co_await m_controller->resumeSync();
    // Only the latest return may reset the tracking, and only while still in the foreground.
    if (!guard || m_state.lifecycleGeneration() != generation || m_state.lifecycleState() != AppLifecycleState::resumed)
        co_return;
    m_state.resetInboxSession();
}

void MemoInboxPage::handleSharedText(const QString& text)
{
    m_sharedTexts->handleSharedText(text);
}

bool MemoInboxPage::allowBack()
{
    if (m_state.selectedMemoIds().isEmpty())
        return true;
    m_state.setSelectedMemoIds({});
    return false;
}

MessageBarModel* MemoInboxPage::messageBars()
{
    return m_screens->messageBars();
}

void MemoInboxPage::showError(const std::exception& error)
{
    m_screens->showError(error);
}

void MemoInboxPage::showError(const QString& errorText)
{
    memo_bars::operationFailed(errorText).showOn(*messageBars());
}

}  // namespace orsel
