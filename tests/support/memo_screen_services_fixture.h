#pragma once

#include "features/memos/presentation/shared/memo_screen_services.h"

#include <memory>

namespace orsel::test {

// The services of a memo screen under test: the given clock, nothing else unless a test adds it.
inline std::shared_ptr<MemoScreenServices> memoScreenServices(Clock clock)
{
    auto services = std::make_shared<MemoScreenServices>();
    services->ports.clock = std::move(clock);
    return services;
}

}  // namespace orsel::test
