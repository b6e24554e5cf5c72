/*
 * Declares the QWidget-backed window manager: public tasks carry commands to the widget, while the
 * protected event filter carries its events back as signals. Both sides meet in the private window
 * pointer and the two close flags.
 */
#pragma once

#include "core/platform/window_manager.h"

#include <QPointer>
#include <QWidget>

namespace orsel {

// The window manager over one top-level QWidget. Qt answers at once, so every task is ready
// when returned.
class QtWindowManager final : public WindowManager {
    Q_OBJECT

public:
    // window must not be null and must be the top-level widget itself, since the filter handles
    // events of that object alone.
    explicit QtWindowManager(QWidget* window);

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Applies a complete set of state bits, so callers start from windowState() and change just
    // the bits they mean.
    void setState(Qt::WindowStates state);

    // Becomes null when the widget is destroyed, which is why the methods test it before use.
    QPointer<QWidget> m_window;
    bool m_preventClose = false;
    // Set by destroy() and never cleared; it overrules m_preventClose.
    bool m_destroying = false;
};

}  // namespace orsel
