/*
 * The ProcessLauncher port over QProcess; a started program lives on after this one exits.
 */
#pragma once

#include "core/platform/process_launcher.h"

namespace orsel {

class QtProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override;
};

}  // namespace orsel
