/*
 * Climbs from the test program's folder to the first one holding both marker files and resolves
 * the path there.
 */
#include "app/source_tree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orsel::test {

QString sourceTreeFile(const QString& relativePath)
{
    QDir folder(QCoreApplication::applicationDirPath());
    do {
        if (QFileInfo::exists(folder.filePath(QStringLiteral("scripts/run.sh"))) &&
            QFileInfo::exists(folder.filePath(QStringLiteral("CMakeLists.txt")))) {
            const QString path = folder.filePath(relativePath);
            // The search ends at this folder: a file missing here gives an empty path, not a look
            // further up.
            return QFileInfo::exists(path) ? path : QString();
        }
    } while (folder.cdUp());
    return {};
}

}  // namespace orsel::test
