#pragma once

#include "core/util/app_failure.h"

namespace orsel {

// A refused pick; its message is shown to the user unchanged.
class MemoAttachmentPickException : public AppFailure {
public:
    using AppFailure::AppFailure;
};

}  // namespace orsel
