/*
 * Tray calls are logged in the order they run, so a test can compare the whole sequence; the icon
 * and menu given last are kept as well.
 */
#include "core/platform/fake_platform.h"

#include "core/util/app_failure.h"

namespace orsel::test {

QCoro::Task<> FakeSystemTray::setIcon(QString filePath)
{
    // Throws before anything is logged, so a refused icon leaves calls and iconPath as they were.
    if (failSetIcon)
        throw AppFailure(QStringLiteral("tray refused"));
    calls << QStringLiteral("setIcon");
    iconPath = filePath;
    co_return;
}

QCoro::Task<> FakeSystemTray::setToolTip(QString toolTip)
{
    calls << QStringLiteral("setToolTip:") + toolTip;
    co_return;
}

QCoro::Task<> FakeSystemTray::setContextMenu(QList<TrayMenuItem> items)
{
    calls << QStringLiteral("setContextMenu");
    menu = items;
    co_return;
}

QCoro::Task<> FakeSystemTray::popUpContextMenu()
{
    calls << QStringLiteral("popUpContextMenu");
    co_return;
}

QCoro::Task<> FakeSystemTray::destroy()
{
    calls << QStringLiteral("destroy");
    co_return;
}

}  // namespace orsel::test
