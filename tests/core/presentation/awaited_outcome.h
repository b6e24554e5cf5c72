#pragma once

#include "core/presentation/pending_result.h"

#include <QCoroTask>
#include <QVariant>

#include <memory>
#include <optional>

namespace orsel::test {

// What an awaited layer or route gave, shared with the awaiting coroutine, which may resume after
// the test's locals are gone.
struct AwaitedOutcome {
    std::optional<QVariant> result;
    bool done = false;
};

// Awaits pending into out, the way a screen would.
inline QCoro::Task<> collect(PendingResult<QVariant> pending, std::shared_ptr<AwaitedOutcome> out)
{
    out->result = co_await pending;
    out->done = true;
}

}  // namespace orsel::test
