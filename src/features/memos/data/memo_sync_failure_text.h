#pragma once

#include <QString>

#include <exception>

namespace orsel {

// The text of a caught failure for a debug line: the error's own text form, else "unknown error".
[[nodiscard]] QString memoSyncFailureText(const std::exception_ptr& failure);

}  // namespace orsel
