#pragma once

#include <QString>
#include <QStringList>

namespace orsel {

// Starts a detached program with an argument list (no shell sees the arguments).
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};

}  // namespace orsel
