/*
 * Works out the folder for the application's own files: a path set for tests wins, otherwise it is
 * a fixed subfolder of the platform's data location.
 */
#include "core/platform/application_support_folder.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace orsel {
namespace {

QMutex& overrideMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& overridePath()
{
    static QString path;
    return path;
}

QString platformDataFolder()
{
#ifdef Q_OS_WIN
    // The roaming folder, so the data follows the user; Qt's generic location is the local one.
    const QString roaming = qEnvironmentVariable("APPDATA");
    if (!roaming.isEmpty())
        return QDir::fromNativeSeparators(roaming);
#endif
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

}  // namespace

QString applicationSupportFolder()
{
    {
        QMutexLocker lock(&overrideMutex());
        if (!overridePath().isEmpty())
            return overridePath();
    }
    // On Windows, an APPDATA of C:\Users\a\AppData\Roaming gives
    // C:/Users/a/AppData/Roaming/com.orselbim/orsel_bim.
    return QDir(platformDataFolder()).filePath(QStringLiteral("com.orselbim/orsel_bim"));
}

void setApplicationSupportFolderForTesting(const QString& path)
{
    QMutexLocker lock(&overrideMutex());
    overridePath() = path;
}

}  // namespace orsel
