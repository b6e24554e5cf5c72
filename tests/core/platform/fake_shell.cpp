/*
 * Runs the shell's asynchronous start to its end, then wipes the logs, so a test sees only the
 * calls that come after it.
 */
#include "core/platform/fake_shell.h"

#include "await_task.h"
#include "core/presentation/app_colors.h"
#include "core/presentation/brand_artwork.h"

#include <QCoroTask>
#include <QTest>

using orsel::test::awaitTask;

namespace orsel::test {

FakeShell::FakeShell()
{
    shell = awaitTask(WindowsShell::initialize(WindowsShell::Ports{
        &window, &tray, &screens, temp.path(), [] { return trayIconAsset(); }, color(colors::kWindowBackground)}));
    // Runs the event loop until show() has set the flag; clearing the logs sooner could leave
    // start-up calls in them.
    [[maybe_unused]] const bool shown = QTest::qWaitFor([this] { return window.visible; });
    window.calls.clear();
    tray.calls.clear();
}

}  // namespace orsel::test
