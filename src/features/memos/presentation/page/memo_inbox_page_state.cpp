/*
 * Holds what the inbox page's parts share and signals its changes. Edits in the composer document
 * flow into the draft without memoDraftChanged, and each store change brings the inbox session up
 * to date. The selection and tab setters signal only a real difference, while setConfig and
 * setLifecycleState signal on every call.
 */
#include "features/memos/presentation/page/memo_inbox_page_state.h"

#include "core/platform/windows_shell.h"
#include "features/memos/application/memo_store.h"

namespace orsel {

namespace {

// A missing lifecycle and one that doesn't know its state yet both count as resumed.
AppLifecycleState knownLifecycleState(const AppLifecycle* lifecycle)
{
    return lifecycle ? lifecycle->state().value_or(AppLifecycleState::resumed) : AppLifecycleState::resumed;
}

}  // namespace

MemoInboxPageState::MemoInboxPageState(MemoStore& store, MemoInboxPageConfig config, QObject* parent)
    : QObject(parent), m_store(store), m_config(std::move(config)), m_memoDraft(MemoEditorDraft::create()),
      m_tabIndex(m_config.initialTabIndex), m_lifecycleState(knownLifecycleState(m_config.ports.lifecycle)),
      m_inboxSession(store.currentUserId())
{
    // The first fill is done by hand, since the connection below reports only later changes.
    m_inboxSession.synchronize(m_store.memos());
    connect(&m_memoDraft, &MemoDraftState::draftChanged, this, &MemoInboxPageState::memoDraftChanged);
    connect(&m_store, &ChangeNotifier::changed, this, [this] { m_inboxSession.synchronize(m_store.memos()); });
    connect(&m_composerDocument, &QTextDocument::contentsChanged, this, &MemoInboxPageState::syncMemoDraftContent);
}

MemoInboxPageState::~MemoInboxPageState()
{
    // The document is a member and is destroyed before QObject drops the connections; a signal
    // from it then would reach a half-destroyed object.
    disconnect(&m_composerDocument, nullptr, this, nullptr);
}

void MemoInboxPageState::setConfig(MemoInboxPageConfig config)
{
    m_config = std::move(config);
    Q_EMIT configChanged();
}

bool MemoInboxPageState::isCompact() const
{
    const WindowsShell* shell = m_config.windowsShell;
    return shell && shell->compact();
}

void MemoInboxPageState::syncMemoDraftContent()
{
    m_memoDraft.takeContent(m_composerDocument.toPlainText());
}

void MemoInboxPageState::setSelectedMemoIds(QSet<QString> ids)
{
    if (ids == m_selectedMemoIds)
        return;
    m_selectedMemoIds = std::move(ids);
    Q_EMIT selectionChanged();
}

void MemoInboxPageState::setTabIndex(int index)
{
    if (index == m_tabIndex)
        return;
    m_tabIndex = index;
    Q_EMIT tabChanged();
}

void MemoInboxPageState::setLifecycleState(AppLifecycleState state)
{
    m_lifecycleState = state;
    ++m_lifecycleGeneration;
    Q_EMIT lifecycleChanged();
}

void MemoInboxPageState::resetInboxSession()
{
    m_inboxSession.reset();
    // Refilled before the signal, so listeners find the current memos instead of an empty session.
    m_inboxSession.synchronize(m_store.memos());
    Q_EMIT inboxSessionReset();
}

}  // namespace orsel
