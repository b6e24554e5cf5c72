#pragma once

#include "core/platform/app_lifecycle.h"
#include "features/memos/application/memo_editor_draft.h"
#include "features/memos/application/memo_inbox_session.h"
#include "features/memos/presentation/page/memo_draft_state.h"
#include "features/memos/presentation/page/memo_inbox_page_config.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTextDocument>

namespace orsel {

class MemoStore;

// What the screens of one inbox page share: the gate's fields, the composer's text and draft, the
// selection, the current tab, the last lifecycle state and the unread tracking. The page owns it;
// the screens, the composer flow, the selection and the tabs take it by reference, connect once and
// redraw on its signals. The draft, the selection and the tab notify only when they change; a new
// config and every lifecycle change always notify.
//
// The unread tracking follows the store: the state takes every memo list of the store before any
// view draws it, since it connects first (a view takes the state, so it is made after it, and Qt
// calls the slots of a signal in the order they were connected).
class MemoInboxPageState final : public QObject {
    Q_OBJECT

public:
    // Opens on the config's initial tab, in the lifecycle state the config's lifecycle knows
    // (resumed when there is none, or it knows none yet).
    MemoInboxPageState(MemoStore& store, MemoInboxPageConfig config, QObject* parent = nullptr);
    ~MemoInboxPageState() override;

    // The page's store: the config's, or the page's own demonstration store.
    [[nodiscard]] MemoStore& store() const { return m_store; }
    // The gate's fields; a kept page gets new ones.
    [[nodiscard]] const MemoInboxPageConfig& config() const { return m_config; }
    void setConfig(MemoInboxPageConfig config);
    // Whether the desktop shell shows the page in its compact window.
    [[nodiscard]] bool isCompact() const;

    // The composer's text, shared by the inbox and calendar tabs. What is typed reaches the draft's
    // content without memoDraftChanged: the document shows it itself, and nothing else draws it.
    [[nodiscard]] QTextDocument* composerDocument() { return &m_composerDocument; }
    [[nodiscard]] const MemoEditorDraftPtr& memoDraft() const { return m_memoDraft.draft(); }
    void setMemoDraft(MemoEditorDraftPtr draft) { m_memoDraft.setDraft(std::move(draft)); }
    // The same draft, for the composer's draft editing.
    [[nodiscard]] MemoDraftState& memoDraftState() { return m_memoDraft; }

    // Selection mode while it is not empty.
    [[nodiscard]] const QSet<QString>& selectedMemoIds() const { return m_selectedMemoIds; }
    [[nodiscard]] bool isSelectionMode() const { return !m_selectedMemoIds.isEmpty(); }
    void setSelectedMemoIds(QSet<QString> ids);

    // One of InboxTabs; the compact window shows the inbox whatever it is.
    [[nodiscard]] int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index);

    [[nodiscard]] AppLifecycleState lifecycleState() const { return m_lifecycleState; }
    // Raised by every lifecycle change, also one to the state it was in.
    [[nodiscard]] int lifecycleGeneration() const { return m_lifecycleGeneration; }
    void setLifecycleState(AppLifecycleState state);

    [[nodiscard]] MemoInboxSession& inboxSession() { return m_inboxSession; }
    [[nodiscard]] const MemoInboxSession& inboxSession() const { return m_inboxSession; }
    // Classifies every memo of the store afresh: those still unread show as new again.
    void resetInboxSession();

Q_SIGNALS:
    void configChanged();
    void memoDraftChanged();
    void selectionChanged();
    void tabChanged();
    void lifecycleChanged();
    void inboxSessionReset();

private:
    void syncMemoDraftContent();

    MemoStore& m_store;
    MemoInboxPageConfig m_config;
    MemoDraftState m_memoDraft;
    QTextDocument m_composerDocument;
    QSet<QString> m_selectedMemoIds;
    int m_tabIndex = 0;
    AppLifecycleState m_lifecycleState = AppLifecycleState::resumed;
    int m_lifecycleGeneration = 0;
    MemoInboxSession m_inboxSession;
};

}  // namespace orsel
