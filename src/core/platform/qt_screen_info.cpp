/*
 * Asks Qt for the screens and the cursor at each call, so the answers follow monitors being added,
 * removed or rearranged.
 */
#include "core/platform/qt_screen_info.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace orsel {

DisplayInfo QtScreenInfo::primaryDisplay() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Available geometry leaves out taskbars and docks where the system reports them; without a
    // primary screen the rectangle is null.
    return DisplayInfo{screen ? screen->availableGeometry() : QRect()};
}

QList<DisplayInfo> QtScreenInfo::allDisplays() const
{
    QList<DisplayInfo> displays;
    for (const QScreen* screen : QGuiApplication::screens())
        displays.append(DisplayInfo{screen->availableGeometry()});
    return displays;
}

QPoint QtScreenInfo::cursorPosition() const
{
    return QCursor::pos();
}

}  // namespace orsel
