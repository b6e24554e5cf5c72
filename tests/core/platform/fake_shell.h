#pragma once

#include "core/platform/fake_platform.h"
#include "core/platform/fake_window_manager.h"
#include "core/platform/windows_shell.h"

#include <QTemporaryDir>

#include <memory>

namespace orsel::test {

// A WindowsShell over fake ports, initialised and shown, with its call logs cleared.
struct FakeShell {
    QTemporaryDir temp;
    FakeWindowManager window;
    FakeSystemTray tray;
    FakeScreenInfo screens;
    std::unique_ptr<WindowsShell> shell;

    FakeShell();
};

}  // namespace orsel::test
