#include "features/memos/presentation/inbox/memo_inbox_page.h"

#include "core/presentation/app_theme.h"
#include "core/async/start_without_waiting.h"
#include "core/platform/share_receiver.h"
#include "core/platform/timer_factory.h"
#include "core/platform/windows_shell.h"
#include "core/async/after_next_frame.h"
#include "core/presentation/message_bar_floor.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "features/memos/application/memo_attachment_picker.h"
#include "features/memos/application/memo_controller.h"
#include "features/memos/presentation/inbox/demo_memo_photo_cleaner.h"
#include "features/memos/presentation/inbox/inbox_style.h"
#include "features/memos/presentation/composer/memo_composer_flow.h"
#include "features/memos/presentation/inbox/memo_inbox_body.h"
#include "features/memos/presentation/inbox/memo_inbox_screens.h"
#include "features/memos/presentation/shared/memo_message_bars.h"
#include "features/memos/presentation/share/shared_text_flow.h"

#include <QVBoxLayout>

namespace orsel {
namespace {

constexpr std::chrono::seconds kRepaintInterval{60};

// The platform inputs the page cannot do without; a missing one is a wiring fault of its builder.
MemoInboxPageConfig requireInputs(MemoInboxPageConfig config)
{
    requireTimers(config.ports.timers);
    config.ports.clock = requireClock(std::move(config.ports.clock));
    if (!config.ports.makeShareReceiver)
        throw std::invalid_argument("a share receiver is required");
    return config;
}

MemoStore* storeOrDemo(const MemoInboxPageConfig& config, std::unique_ptr<MemoController>& owned)
{
    if (config.store)
        return config.store;
    owned = MemoController::demo(config.ports.clock);
    return owned.get();
}

}  // namespace

MemoInboxPage::MemoInboxPage(MemoInboxPageConfig config, QWidget* parent)
    : QWidget(parent), m_config(requireInputs(std::move(config))),
      m_controller(storeOrDemo(m_config, m_ownedController)), m_inboxSession(m_controller->currentUserId()),
      m_memoDraft(MemoEditorDraft::create())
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

    if (m_ownedController && m_config.attachmentPicker)
        m_demoPhotos = new DemoMemoPhotoCleaner(m_ownedController.get(), m_config.attachmentPicker, this);
    start();
    createScreens();
    createSharedTextFlow();
}

void MemoInboxPage::createScreens()
{
    MemoInboxScreens::Setup setup;
    setup.page = this;
    setup.appBarSlot = m_appBar;
    setup.bottomNavigationSlot = m_bottomNavigation;
    setup.tabBody = tabBody();
    setup.store = m_controller;
    setup.inboxSession = &m_inboxSession;
    setup.composerDocument = &m_composerDocument;
    setup.config = [this]() -> const MemoInboxPageConfig& { return m_config; };
    setup.lifecycleState = [this] { return m_lifecycleState; };
    setup.tabIndex = [this] { return m_tabIndex; };
    setup.setTabIndex = [this](int index) { setTabIndex(index); };
    setup.selectedMemoIds = [this] { return m_selectedMemoIds; };
    setup.setSelectedMemoIds = [this](QSet<QString> ids) { setSelectedMemoIds(std::move(ids)); };
    setup.memoDraft = [this] { return m_memoDraft; };
    setup.setMemoDraft = [this](MemoEditorDraftPtr draft) { setMemoDraft(std::move(draft)); };
    setup.messageBars = [this] { return messageBars(); };
    setup.showError = [this](const std::exception& error) { showError(error); };
    m_screens = new MemoInboxScreens(std::move(setup));
    connect(this, &MemoInboxPage::contentRedrawn, m_screens, &MemoInboxScreens::pageRedrawn);
}

void MemoInboxPage::createSharedTextFlow()
{
    SharedTextFlow::Setup setup;
    setup.page = this;
    setup.space = [this]() -> const MemoInboxSpace& { return m_config.space; };
    setup.clock = m_config.ports.clock;
    setup.store = m_controller;
    setup.showError = [this](const std::exception& error) { showError(error); };
    setup.dismissInputFocus = [this] { m_screens->dismissInputFocus(); };
    m_sharedTexts = new SharedTextFlow(std::move(setup));
}

MemoInboxPage::~MemoInboxPage()
{
    if (m_config.ports.lifecycle)
        disconnect(m_config.ports.lifecycle, nullptr, this, nullptr);
    if (m_repaintTimer)
        m_repaintTimer->cancel();
    m_repaintTimer.reset();
    // Photos staged in the composer but never sent are deleted; the picker owns the files. Photos
    // of a send still running belong to the new memo.
    QList<MemoAttachmentDraft> unsent;
    for (const MemoAttachmentDraft& draft : m_memoDraft->addedAttachments()) {
        const QList<MemoAttachmentDraft>& sending = m_screens->composerFlow()->attachmentsBeingSent();
        if (std::none_of(sending.begin(), sending.end(),
                         [&](const MemoAttachmentDraft& each) { return each.localPath == draft.localPath; }))
            unsent.append(draft);
    }
    if (m_config.attachmentPicker && !unsent.isEmpty())
        startWithoutWaiting(m_config.attachmentPicker->discardDrafts(unsent),
                            QStringLiteral("Memo photo drafts could not be deleted: "));
    disconnect(&m_composerDocument, nullptr, this, nullptr);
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
    m_tabIndex = m_config.initialTabIndex;
    m_shareReceiver = m_config.ports.makeShareReceiver();

    connect(m_controller, &ChangeNotifier::changed, this, &MemoInboxPage::redraw);
    if (m_config.windowsShell) {
        connect(m_config.windowsShell, &ChangeNotifier::changed, this, [this] {
            refreshFrame();
            redraw();
        });
    }
    connect(&m_composerDocument, &QTextDocument::contentsChanged, this, &MemoInboxPage::syncMemoDraftContent);

    if (AppLifecycle* lifecycle = m_config.ports.lifecycle) {
        m_lifecycleState = lifecycle->state().value_or(AppLifecycleState::resumed);
        connect(lifecycle, &AppLifecycle::stateChanged, this, &MemoInboxPage::onLifecycleChanged);
    }

    m_repaintTimer = m_config.ports.timers->startPeriodic(kRepaintInterval, this, [this] {
        // Relative times and the today line move on; nothing is redrawn in the background.
        if (m_lifecycleState == AppLifecycleState::resumed)
            redraw();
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
    config.store = m_config.store;
    config.initialTabIndex = m_config.initialTabIndex;
    m_config = std::move(config);
    redraw();
}

bool MemoInboxPage::isCompact() const
{
    return m_config.windowsShell && m_config.windowsShell->compact();
}

QWidget* MemoInboxPage::tabBody() const
{
    return m_body->tabBody();
}

void MemoInboxPage::redraw()
{
    update();
    // A redraw still waiting in the queue draws this change too.
    if (m_redrawPending)
        return;
    // From the first turn of the event loop until the page has drawn once, the changes of the
    // start (the window shown and activated, the store's first answers) come in a burst: they
    // are drawn together, in one redraw queued behind them.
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
    m_bottomNavigation->setVisible(m_selectedMemoIds.isEmpty() && !compact);
    m_body->setCompact(compact);
}

void MemoInboxPage::onLifecycleChanged(AppLifecycleState state)
{
    const AppLifecycleState previous = m_lifecycleState;
    m_lifecycleState = state;
    const int generation = ++m_lifecycleGeneration;
    redraw();
    if (state == AppLifecycleState::resumed && previous != AppLifecycleState::resumed)
        startWithoutWaiting(returnFromBackground(generation), QStringLiteral("Memo sync could not resume: "));
}

QCoro::Task<> MemoInboxPage::returnFromBackground(int generation)
{
    QPointer<MemoInboxPage> guard(this);
    co_await m_controller->resumeSync();
    // Only the latest return may reset the tracking, and only while still in the foreground.
    if (!guard || m_lifecycleGeneration != generation || m_lifecycleState != AppLifecycleState::resumed)
        co_return;
    m_inboxSession.reset();
    redraw();
}

void MemoInboxPage::syncMemoDraftContent()
{
    const QString text = m_composerDocument.toPlainText();
    if (text != m_memoDraft->content())
        m_memoDraft = m_memoDraft->withContent(text);
}

void MemoInboxPage::setMemoDraft(MemoEditorDraftPtr draft)
{
    m_memoDraft = std::move(draft);
}

void MemoInboxPage::setSelectedMemoIds(QSet<QString> ids)
{
    m_selectedMemoIds = std::move(ids);
    refreshFrame();
    redraw();
}

void MemoInboxPage::handleSharedText(const QString& text)
{
    m_sharedTexts->handleSharedText(text);
}

bool MemoInboxPage::allowBack()
{
    if (m_selectedMemoIds.isEmpty())
        return true;
    setSelectedMemoIds({});
    return false;
}

void MemoInboxPage::setTabIndex(int index)
{
    m_tabIndex = index;
    refreshFrame();
    redraw();
}

MessageBarModel* MemoInboxPage::messageBars()
{
    if (RootStack* stack = RootStack::of(this))
        return stack->messageBars();
    // A page shown outside the application's root (a test) keeps bars of its own.
    if (!m_fallbackMessageBars)
        m_fallbackMessageBars = new MessageBarModel(this);
    return m_fallbackMessageBars;
}

void MemoInboxPage::showError(const std::exception& error)
{
    memo_bars::operationFailed(error).showOn(*messageBars());
}

void MemoInboxPage::showError(const QString& errorText)
{
    memo_bars::operationFailed(errorText).showOn(*messageBars());
}

}  // namespace orsel
