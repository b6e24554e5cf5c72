#pragma once

#include <QString>

namespace orsel {

// A random UUID, version 4, as lower-case text without braces.
[[nodiscard]] QString newUuidV4();

}  // namespace orsel
