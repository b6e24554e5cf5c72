#pragma once

#include "core/platform/app_lifecycle.h"
#include "features/memos/application/memo_editor_draft.h"
#include "features/memos/application/memo_inbox_session.h"
#include "features/memos/presentation/inbox/memo_inbox_page_config.h"

#include <QPointer>
#include <QSet>
#include <QTextDocument>
#include <QWidget>

#include <exception>
#include <memory>

namespace orsel {

class DemoMemoPhotoCleaner;
class MemoController;
class MemoInboxScreens;
class MemoInboxBody;
class MessageBarModel;
class PeriodicTimer;
class ShareReceiver;
class SharedTextFlow;

// The memo inbox of one space: its store, unread tracking, composer state, lifecycle reactions
// and the frame (app bar, body, bottom navigation) in which the tabs are shown. Built by the space
// gate for a selected space, or by the root without a backend, when it runs a demonstration store
// of its own.
class MemoInboxPage final : public QWidget {
    Q_OBJECT

public:
    // Throws std::invalid_argument when the config lacks its timers, clock or share receiver.
    explicit MemoInboxPage(MemoInboxPageConfig config, QWidget* parent = nullptr);
    ~MemoInboxPage() override;

    [[nodiscard]] const MemoInboxPageConfig& config() const { return m_config; }
    // The gate's fields of a kept page changed (names, members, counts, callbacks); the store
    // and the tab stay those the page was made with.
    void updateConfig(MemoInboxPageConfig config);
    [[nodiscard]] MemoStore* controller() const { return m_controller; }
    [[nodiscard]] bool ownsController() const { return m_ownedController != nullptr; }
    [[nodiscard]] MemoInboxSession& inboxSession() { return m_inboxSession; }
    [[nodiscard]] const QSet<QString>& selectedMemoIds() const { return m_selectedMemoIds; }
    [[nodiscard]] const MemoEditorDraftPtr& memoDraft() const { return m_memoDraft; }
    [[nodiscard]] QTextDocument* composerDocument() { return &m_composerDocument; }
    [[nodiscard]] int tabIndex() const { return m_tabIndex; }
    [[nodiscard]] AppLifecycleState lifecycleState() const { return m_lifecycleState; }
    [[nodiscard]] int lifecycleGeneration() const { return m_lifecycleGeneration; }
    [[nodiscard]] bool isCompact() const;
    [[nodiscard]] QWidget* tabBody() const;

    // Reports a failed operation in a message bar, replacing the bar shown; nothing once the page
    // is gone.
    void showError(const std::exception& error);
    void showError(const QString& errorText);

    // Where the inbox screens place the app bar and the bottom navigation.
    [[nodiscard]] QWidget* appBarSlot() const { return m_appBar; }
    [[nodiscard]] QWidget* bottomNavigationSlot() const { return m_bottomNavigation; }
    [[nodiscard]] MessageBarModel* messageBars();
    void setTabIndex(int index);

    void setMemoDraft(MemoEditorDraftPtr draft);
    void setSelectedMemoIds(QSet<QString> ids);

Q_SIGNALS:
    // The page drew its content again (a store or shell change, the minute timer, a lifecycle
    // change); the tab bodies follow it.
    void contentRedrawn();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void start();
    void createScreens();
    void createSharedTextFlow();
    void redraw();
    void refreshFrame();
    void onLifecycleChanged(AppLifecycleState state);
    QCoro::Task<> returnFromBackground(int generation);
    void syncMemoDraftContent();
    void handleSharedText(const QString& text);
    bool allowBack();

    MemoInboxPageConfig m_config;
    std::unique_ptr<MemoController> m_ownedController;
    MemoStore* m_controller = nullptr;
    DemoMemoPhotoCleaner* m_demoPhotos = nullptr;
    std::unique_ptr<ShareReceiver> m_shareReceiver;
    MemoInboxSession m_inboxSession;
    QTextDocument m_composerDocument;
    QSet<QString> m_selectedMemoIds;
    MemoEditorDraftPtr m_memoDraft;
    int m_tabIndex = 0;
    AppLifecycleState m_lifecycleState = AppLifecycleState::resumed;
    int m_lifecycleGeneration = 0;
    bool m_eventLoopTurned = false;
    bool m_painted = false;
    bool m_redrawPending = false;
    std::unique_ptr<PeriodicTimer> m_repaintTimer;
    QPointer<MessageBarModel> m_fallbackMessageBars;

    QWidget* m_appBar = nullptr;
    MemoInboxBody* m_body = nullptr;
    QWidget* m_bottomNavigation = nullptr;
    MemoInboxScreens* m_screens = nullptr;
    SharedTextFlow* m_sharedTexts = nullptr;
};

}  // namespace orsel
