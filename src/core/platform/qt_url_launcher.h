/*
 * Declares the UrlLauncher whose task answers whether the url was opened.
 */
#pragma once

#include "core/platform/url_launcher.h"

namespace orsel {

class QtUrlLauncher final : public UrlLauncher {
public:
    QCoro::Task<bool> launch(QUrl url) override;
};

}  // namespace orsel
