#pragma once

#include <QCoroTask>
#include <QUrl>

namespace orsel {

// Opens a web address in the external browser, never inside the window.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // False when nothing could be opened.
    virtual QCoro::Task<bool> launch(QUrl url) = 0;
};

}  // namespace orsel
