/*
 * Gives the answers a test has preset and records what was asked; the handler passed to
 * initialize() is kept for click() to call later.
 */
#include "core/platform/fake_toast_library.h"

#include "core/util/app_failure.h"

namespace orsel::test {

QCoro::Task<bool> FakeToastLibrary::initialize(ToastSettings given, ClickHandler onClick)
{
    // All three are recorded even when initializeSucceeds is false, so click() reaches the handler
    // then too.
    ++initializeCount;
    settings = std::move(given);
    m_onClick = std::move(onClick);
    co_return initializeSucceeds;
}

QCoro::Task<ToastLaunchDetails> FakeToastLibrary::launchDetails()
{
    co_return launch;
}

QCoro::Task<> FakeToastLibrary::show(QString xml, int id)
{
    // A failed show leaves no entry in shown.
    if (showFails)
        throw AppFailure(QStringLiteral("the toast could not be shown"));
    shown.append(Shown{std::move(xml), id});
    co_return;
}

QCoro::Task<> FakeToastLibrary::cancelAll()
{
    ++cancelAllCount;
    co_return;
}

void FakeToastLibrary::click(const std::optional<QString>& payload) const
{
    // Before initialize(), or with an empty handler, a click does nothing.
    if (m_onClick)
        m_onClick(ToastResponse{payload});
}

}  // namespace orsel::test
