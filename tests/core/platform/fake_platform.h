/*
 * Platform ports that live in memory: a test sets public fields to choose what a fake answers and
 * reads them to see what it was asked. The tray and lifecycle fakes also emit signals on demand,
 * which plays the system's side. Share receivers report to a shared log instead, since maker()
 * hands each receiver over to its caller.
 */
#pragma once

#include "core/platform/app_lifecycle.h"
#include "core/platform/clipboard.h"
#include "core/platform/screen_info.h"
#include "core/platform/share_receiver.h"
#include "core/platform/system_tray.h"
#include "core/platform/timer_factory.h"
#include "core/platform/url_launcher.h"
#include "fake_timer_factory.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace orsel::test {

class FakeSystemTray final : public SystemTray {
    Q_OBJECT

public:
    QStringList calls;
    QList<TrayMenuItem> menu;
    QString iconPath;
    // Stays in force until a test clears it, so every setIcon() fails meanwhile.
    bool failSetIcon = false;

    QCoro::Task<> setIcon(QString filePath) override;
    QCoro::Task<> setToolTip(QString toolTip) override;
    QCoro::Task<> setContextMenu(QList<TrayMenuItem> items) override;
    QCoro::Task<> popUpContextMenu() override;
    QCoro::Task<> destroy() override;

    // The id is not looked up in menu, so a test can also click an item that is not there.
    void clickMenuItem(int id) { Q_EMIT menuItemClicked(id); }
    void pressIcon() { Q_EMIT iconMouseDown(); }
    void pressIconRight() { Q_EMIT iconRightMouseDown(); }
};

class FakeScreenInfo final : public ScreenInfo {
public:
    // primaryDisplay() takes the first entry, so the list must not be empty.
    QList<DisplayInfo> displays{DisplayInfo{QRect(0, 0, 1920, 1040)}};
    QPoint cursor{100, 100};

    [[nodiscard]] DisplayInfo primaryDisplay() const override { return displays.first(); }
    [[nodiscard]] QList<DisplayInfo> allDisplays() const override { return displays; }
    [[nodiscard]] QPoint cursorPosition() const override { return cursor; }
};

class FakeAppLifecycle final : public AppLifecycle {
    Q_OBJECT

public:
    // Without a value until moveTo() or a direct write; a direct write emits no signal.
    std::optional<AppLifecycleState> current;

    [[nodiscard]] std::optional<AppLifecycleState> state() const override { return current; }
    void moveTo(AppLifecycleState next)
    {
        // Stored before the signal, so a slot that calls state() sees the new value.
        current = next;
        Q_EMIT stateChanged(next);
    }
};

class FakeUrlLauncher final : public UrlLauncher {
public:
    QList<QUrl> launched;
    bool succeed = true;
    QCoro::Task<bool> launch(QUrl url) override
    {
        // Logged whether or not the launch is set to succeed.
        launched.append(url);
        co_return succeed;
    }
};

class FakeClipboard final : public Clipboard {
public:
    QStringList texts;
    void setText(const QString& text) override { texts.append(text); }
};

// What became of the share receivers that one maker made; outlives them.
struct ShareReceiverLog {
    int made = 0;
    int started = 0;
    int disposed = 0;
    // The handler of the receiver started last, while that one is not disposed.
    ShareReceiver::Handler handler;
    // The number of the receiver that handler belongs to; 0 means none, as numbers start at 1.
    int handlerOf = 0;
};

class FakeShareReceiver final : public ShareReceiver {
public:
    // m_log is declared before m_number and so is set first; the count through it depends on that
    // order.
    explicit FakeShareReceiver(std::shared_ptr<ShareReceiverLog> log) : m_log(std::move(log)), m_number(++m_log->made)
    {
    }

    QCoro::Task<> start(Handler handler) override
    {
        ++m_log->started;
        m_log->handler = std::move(handler);
        m_log->handlerOf = m_number;
        co_return;
    }
    // A page rebuilt for another space disposes its old receiver after the new one started; the
    // new one's handler stays.
    QCoro::Task<> dispose() override
    {
        ++m_log->disposed;
        // With receivers 1 and 2 started in turn, handlerOf is 2: disposing 1 keeps the handler,
        // disposing 2 clears it.
        if (m_log->handlerOf == m_number) {
            m_log->handler = {};
            m_log->handlerOf = 0;
        }
        co_return;
    }

    // A maker for the page and gate configs whose receivers all report to log.
    static std::function<std::unique_ptr<ShareReceiver>()>
    maker(std::shared_ptr<ShareReceiverLog> log = std::make_shared<ShareReceiverLog>())
    {
        // The lambda holds a share of the log, so the log lives as long as the maker or one of its
        // receivers.
        return [log] { return std::make_unique<FakeShareReceiver>(log); };
    }

private:
    std::shared_ptr<ShareReceiverLog> m_log;
    int m_number;
};

}  // namespace orsel::test
