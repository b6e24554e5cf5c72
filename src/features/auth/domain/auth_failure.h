#pragma once

#include "core/util/app_failure.h"

namespace orsel {

// A refusal in the sign-in flow, carrying the backend's message or one of the flow's own texts.
class AuthFailure : public AppFailure {
public:
    using AppFailure::AppFailure;
};

}  // namespace orsel
