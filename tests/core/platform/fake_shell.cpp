#include "core/platform/fake_shell.h"

#include "core/presentation/brand_artwork.h"

#include <QCoroTask>
#include <QTest>

namespace orsel::test {

FakeShell::FakeShell()
{
    shell = QCoro::waitFor(WindowsShell::initialize(
        WindowsShell::Ports{&window, &tray, &screens, temp.path(), [] { return trayIconAsset(); }}));
    [[maybe_unused]] const bool shown = QTest::qWaitFor([this] { return window.visible; });
    window.calls.clear();
    tray.calls.clear();
}

}  // namespace orsel::test
