#pragma once

#include "core/platform/fake_platform.h"
#include "core/platform/preference_store_file.h"
#include "core/platform/service_page_opener.h"
#include "core/presentation/root_stack.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/fake_auth_repository.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace orsel::test {

// A window whose root stack shows one sign-in screen over an AuthController on a scripted
// repository, with preferences in a temporary folder and a browser that only records.
struct AuthScreenFixture {
    AuthScreenFixture();
    ~AuthScreenFixture();

    // Shows screen as the first route and waits until the controller has read its stores.
    void show(QWidget* screen);
    [[nodiscard]] ServicePageOpener servicePages() { return ServicePageOpener(&browser, QUrl(kServiceUrl)); }
    [[nodiscard]] Navigator* navigator() const;

    static inline const QString kServiceUrl = QStringLiteral("https://service.example/help/");

    QTemporaryDir folder;
    std::shared_ptr<PreferenceStore> preferences;
    std::shared_ptr<FakeAuthRepository> repository = std::make_shared<FakeAuthRepository>();
    std::unique_ptr<AuthController> controller;
    FakeUrlLauncher browser;
    QWidget window;
    RootStack* stack = nullptr;
};

}  // namespace orsel::test
