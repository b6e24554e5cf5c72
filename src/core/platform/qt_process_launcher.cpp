/*
 * Passes the arguments on as a list, so one containing spaces needs no quoting.
 */
#include "core/platform/qt_process_launcher.h"

#include <QProcess>

namespace orsel {

bool QtProcessLauncher::startDetached(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

}  // namespace orsel
