/*
 * Hands a valid url to the desktop; an invalid one answers false without being passed on.
 */
#include "core/platform/qt_url_launcher.h"

#include <QDesktopServices>

namespace orsel {

QCoro::Task<bool> QtUrlLauncher::launch(QUrl url)
{
    co_return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace orsel
