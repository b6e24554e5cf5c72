/*
 * A window manager without a window: a test writes the public fields to set the starting state,
 * lets the code under test run, and reads the fields and the log afterwards. Events from the
 * window system are played by hand.
 */
#pragma once

#include "core/platform/window_manager.h"
#include "core/presentation/pending_result.h"

#include <QStringList>

namespace orsel::test {

// Records every window operation by name and keeps a plain window state. With holdNextSize set,
// the next size() waits until releaseHeld(), so a test can overlap two toggles.
class FakeWindowManager final : public WindowManager {
    Q_OBJECT

public:
    // In the order the calls ran, with arguments after a colon, as in setSize:800x600.
    QStringList calls;
    // The three states are separate flags: a window can be maximized and minimized at once.
    bool maximizedState = false;
    bool minimizedState = false;
    bool fullScreenState = false;
    QSize currentSize{800, 600};
    QPoint position;
    QSize minimumSize;
    QString title;
    bool alwaysOnTop = false;
    bool visible = false;
    // Used up by the next size(), which clears it as it starts to wait.
    bool holdNextSize = false;
    // Used up by the next setSize(), which throws AppFailure.
    bool failNextSetSize = false;

    // Call this once size() is waiting: each hold puts a new result into m_held, so a completion
    // made before it is lost.
    void releaseHeld() { m_held.complete(true); }
    // Changes no field, so a test that needs the matching state sets that too.
    void emitEvent(WindowEvent event) { Q_EMIT windowEvent(event); }

    QCoro::Task<> ensureInitialized() override;
    QCoro::Task<> setPreventClose(bool prevent) override;
    QCoro::Task<> waitUntilReadyToShow() override;
    QCoro::Task<> hideTitleBar() override;
    QCoro::Task<bool> isFullScreen() override;
    QCoro::Task<> setFullScreen(bool fullScreen) override;
    QCoro::Task<bool> isMaximized() override;
    QCoro::Task<bool> isMinimized() override;
    QCoro::Task<> restore() override;
    QCoro::Task<> maximize() override;
    QCoro::Task<> unmaximize() override;
    QCoro::Task<> minimize() override;
    QCoro::Task<> show() override;
    QCoro::Task<> hide() override;
    QCoro::Task<> focus() override;
    QCoro::Task<QSize> size() override;
    QCoro::Task<> setSize(QSize size) override;
    QCoro::Task<> setPosition(QPoint position) override;
    QCoro::Task<> setMinimumSize(QSize size) override;
    QCoro::Task<> setBackgroundColor(QColor color) override;
    QCoro::Task<> setTitle(QString title) override;
    QCoro::Task<> setAlwaysOnTop(bool onTop) override;
    QCoro::Task<> startDragging() override;
    QCoro::Task<> startResizing(Qt::Edges edges) override;
    QCoro::Task<> stretchToScreenHeight() override;
    QCoro::Task<> close() override;
    QCoro::Task<> destroy() override;

private:
    PendingResult<bool> m_held;
};

}  // namespace orsel::test
