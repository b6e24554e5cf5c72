#include "core/async/start_without_waiting.h"

#include "core/log/debug_log.h"
#include "core/util/app_failure.h"

#include <exception>

namespace orsel {
namespace {

// QCoro tasks start eagerly and keep running when their Task handle is dropped, so this
// wrapper only has to own the inner task until it ends and swallow its failure.
QCoro::Task<> guarded(QCoro::Task<> task, QString failurePrefix)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        debugLine(failurePrefix + describeError(error));
    } catch (...) {
        debugLine(failurePrefix + QStringLiteral("unknown error"));
    }
}

}  // namespace

void startWithoutWaiting(QCoro::Task<> task, QString failurePrefix)
{
    [[maybe_unused]] auto detached = guarded(std::move(task), std::move(failurePrefix));
}

}  // namespace orsel
