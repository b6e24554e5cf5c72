#pragma once

#include "core/util/app_failure.h"

namespace orsel {

// A backend refusal of a space operation; the message is the backend's own (for instance
// "invalid or expired invite code").
class SpaceFailure : public AppFailure {
public:
    using AppFailure::AppFailure;
};

}  // namespace orsel
