#pragma once

#include "core/platform/toast_library.h"

#include <QList>
#include <QString>

#include <optional>

namespace orsel::test {

// The toast library as the service sees it: every toast shown is kept, a click is played with
// click().
class FakeToastLibrary final : public ToastLibrary {
public:
    struct Shown {
        QString xml;
        int id = 0;
    };

    QCoro::Task<bool> initialize(ToastSettings settings, ClickHandler onClick) override;
    QCoro::Task<ToastLaunchDetails> launchDetails() override;
    QCoro::Task<> show(QString xml, int id) override;
    QCoro::Task<> cancelAll() override;

    void click(const std::optional<QString>& payload) const;

    // What the library answers.
    bool initializeSucceeds = true;
    ToastLaunchDetails launch;
    bool showFails = false;

    // What it was asked.
    std::optional<ToastSettings> settings;
    int initializeCount = 0;
    QList<Shown> shown;
    int cancelAllCount = 0;

private:
    ClickHandler m_onClick;
};

}  // namespace orsel::test
