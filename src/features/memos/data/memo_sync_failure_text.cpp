/*
 * Turns a stored exception into log text by rethrowing it; the pointer must not be null, as
 * std::rethrow_exception requires.
 */
#include "features/memos/data/memo_sync_failure_text.h"

#include "core/util/app_failure.h"

namespace orsel {

QString memoSyncFailureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return describeError(error);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace orsel
