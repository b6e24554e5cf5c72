/*
 * Lays the child out edge to edge and starts one update check after the next frame, without
 * holding up the interface. The check runs as a coroutine that creates its service on first use
 * and logs a standard exception instead of passing it on, in which case hasChecked() stays false.
 */
#include "core/presentation/desktop/app_update_gate.h"

#include "core/async/start_without_waiting.h"
#include "core/log/debug_log.h"
#include "core/async/after_next_frame.h"
#include "core/util/app_failure.h"

#include <QPointer>
#include <QVBoxLayout>

namespace orsel {

AppUpdateGate::AppUpdateGate(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child)
{
    setObjectName(QStringLiteral("appUpdateGate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    afterNextFrame(this,
                   [this] { startWithoutWaiting(checkForUpdate(), QStringLiteral("App update check failed: ")); });
}

QCoro::Task<> AppUpdateGate::checkForUpdate()
{
    // The gate may be deleted while the check is awaited, so members are touched again only after
    // this pointer has been tested.
    QPointer<AppUpdateGate> guard(this);
    try {
        if (!m_service)
            m_service = std::make_unique<AndroidAppUpdateService>();
        const auto manifest = co_await m_service->checkForUpdate();
        if (!guard)
            co_return;
        m_checked = true;
        // No newer version can be reported here, so there is nothing to show.
        Q_UNUSED(manifest);
    } catch (const std::exception& error) {
        debugLineWithStack(QStringLiteral("App update check failed: ") + describeError(error));
    }
}

}  // namespace orsel
