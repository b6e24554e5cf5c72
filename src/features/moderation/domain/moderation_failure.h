#pragma once

#include "core/util/app_failure.h"

namespace orsel {

// A refusal of a report, block, list or terms operation.
class ModerationFailure : public AppFailure {
public:
    using AppFailure::AppFailure;
};

}  // namespace orsel
