// A tool of the build: writes the brand icon at every side of the program's icon, as the PNG
// files of an icon theme (FOLDER/hicolor/<side>x<side>/apps/NAME.png), for the desktop entry.
#include "core/presentation/brand_artwork.h"

#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orsel_brand_icons FOLDER NAME\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int side : orsel::kBrandIconSides) {
        const QString apps = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(side);
        const QString file = QStringLiteral("%1/%2.png").arg(apps, name);
        if (!QDir().mkpath(apps) || !orsel::brandImage(side).save(file, "PNG")) {
            std::fprintf(stderr, "orsel_brand_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
