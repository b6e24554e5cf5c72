#pragma once

#include "features/memos/presentation/page/memo_inbox_page_config.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"

#include <QCoroTask>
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

// The memo inbox of one space: its store, its state (unread tracking, composer, selection, tab,
// lifecycle), the lifecycle reactions and the frame (app bar, body, bottom navigation) in which
// the tabs are shown. Built by the space gate for a selected space, or by the root without a
// backend, when it runs a demonstration store of its own.
class MemoInboxPage final : public QWidget {
    Q_OBJECT

public:
    // Throws std::invalid_argument when the config lacks its timers, clock or share receiver.
    explicit MemoInboxPage(MemoInboxPageConfig config, QWidget* parent = nullptr);
    ~MemoInboxPage() override;

    [[nodiscard]] const MemoInboxPageConfig& config() const { return m_state.config(); }
    // The gate's fields of a kept page changed (names, members, counts, callbacks); the store
    // and the tab stay those the page was made with.
    void updateConfig(MemoInboxPageConfig config);
    [[nodiscard]] MemoStore* controller() const { return m_controller; }
    [[nodiscard]] bool ownsController() const { return m_ownedController != nullptr; }
    // The accessors below read and change the state the page's screens share, for its builder.
    [[nodiscard]] MemoInboxSession& inboxSession() { return m_state.inboxSession(); }
    [[nodiscard]] const QSet<QString>& selectedMemoIds() const { return m_state.selectedMemoIds(); }
    [[nodiscard]] const MemoEditorDraftPtr& memoDraft() const { return m_state.memoDraft(); }
    [[nodiscard]] QTextDocument* composerDocument() { return m_state.composerDocument(); }
    [[nodiscard]] int tabIndex() const { return m_state.tabIndex(); }
    [[nodiscard]] int lifecycleGeneration() const { return m_state.lifecycleGeneration(); }
    void setTabIndex(int index) { m_state.setTabIndex(index); }
    void setMemoDraft(MemoEditorDraftPtr draft) { m_state.setMemoDraft(std::move(draft)); }
    void setSelectedMemoIds(QSet<QString> ids) { m_state.setSelectedMemoIds(std::move(ids)); }
    [[nodiscard]] bool isCompact() const;
    [[nodiscard]] QWidget* tabBody() const;

    // Reports a failed operation in a message bar, replacing the bar shown; nothing once the page
    // is gone.
    void showError(const std::exception& error);
    void showError(const QString& errorText);

    [[nodiscard]] MessageBarModel* messageBars();

Q_SIGNALS:
    // The content of the page changed and its screens drew it again: the store, the shell or the
    // page's state changed, or the minute moved on. The changes of the start, until the page has
    // painted once, are told once, together. The screens follow those sources themselves; this is
    // for whoever watches the page from outside.
    void contentRedrawn();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void start();
    void createScreens();
    void createSharedTextFlow();
    void announceRedraw();
    void refreshFrame();
    void onLifecycleChanged(AppLifecycleState state);
    QCoro::Task<> returnFromBackground(int generation);
    void handleSharedText(const QString& text);
    bool allowBack();

    std::unique_ptr<MemoController> m_ownedController;
    MemoStore* m_controller = nullptr;
    MemoInboxPageState m_state;
    DemoMemoPhotoCleaner* m_demoPhotos = nullptr;
    std::unique_ptr<ShareReceiver> m_shareReceiver;
    bool m_eventLoopTurned = false;
    bool m_painted = false;
    bool m_redrawPending = false;
    std::unique_ptr<PeriodicTimer> m_repaintTimer;

    QWidget* m_appBar = nullptr;
    MemoInboxBody* m_body = nullptr;
    QWidget* m_bottomNavigation = nullptr;
    MemoInboxScreens* m_screens = nullptr;
    SharedTextFlow* m_sharedTexts = nullptr;
};

}  // namespace orsel
