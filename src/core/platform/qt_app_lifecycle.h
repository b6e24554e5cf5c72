#pragma once

#include "core/platform/app_lifecycle.h"

#include <QPointer>
#include <QWidget>

namespace orsel {

// Derives the lifecycle from the main window: hidden or minimized gives hidden, shown with the
// focus resumed, shown without it inactive. Qt's own application state knows nothing of a window
// hidden to the tray, hence the window.
class QtAppLifecycle final : public AppLifecycle {
    Q_OBJECT

public:
    explicit QtAppLifecycle(QWidget* window);

    [[nodiscard]] std::optional<AppLifecycleState> state() const override { return m_state; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recompute();

    QPointer<QWidget> m_window;
    std::optional<AppLifecycleState> m_state;
};

}  // namespace orsel
