#pragma once

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

namespace orsel {

enum class WindowEvent { close, focus, blur, maximize, unmaximize, minimize, restore, other };

// The desktop window manager of the one top-level window: its options, state and native moves.
// Every operation may answer asynchronously; window events arrive through windowEvent().
class WindowManager : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QCoro::Task<> ensureInitialized() = 0;
    // With close prevented, the close button only produces a close event.
    virtual QCoro::Task<> setPreventClose(bool prevent) = 0;
    virtual QCoro::Task<> waitUntilReadyToShow() = 0;
    virtual QCoro::Task<> hideTitleBar() = 0;

    virtual QCoro::Task<bool> isFullScreen() = 0;
    virtual QCoro::Task<> setFullScreen(bool fullScreen) = 0;
    virtual QCoro::Task<bool> isMaximized() = 0;
    virtual QCoro::Task<bool> isMinimized() = 0;

    virtual QCoro::Task<> restore() = 0;
    virtual QCoro::Task<> maximize() = 0;
    virtual QCoro::Task<> unmaximize() = 0;
    virtual QCoro::Task<> minimize() = 0;
    virtual QCoro::Task<> show() = 0;
    virtual QCoro::Task<> hide() = 0;
    virtual QCoro::Task<> focus() = 0;

    virtual QCoro::Task<QSize> size() = 0;
    virtual QCoro::Task<> setSize(QSize size) = 0;
    virtual QCoro::Task<> setPosition(QPoint position) = 0;
    virtual QCoro::Task<> setMinimumSize(QSize size) = 0;
    virtual QCoro::Task<> setBackgroundColor(QColor color) = 0;
    virtual QCoro::Task<> setTitle(QString title) = 0;
    virtual QCoro::Task<> setAlwaysOnTop(bool onTop) = 0;

    virtual QCoro::Task<> startDragging() = 0;
    virtual QCoro::Task<> startResizing(Qt::Edges edges) = 0;
    // Stretches the window to the full height of its screen's visible area, keeping its width.
    virtual QCoro::Task<> stretchToScreenHeight() = 0;

    virtual QCoro::Task<> close() = 0;
    virtual QCoro::Task<> destroy() = 0;

Q_SIGNALS:
    void windowEvent(orsel::WindowEvent event);
};

}  // namespace orsel
