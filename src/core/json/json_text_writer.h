#pragma once

#include "core/json/json.h"

#include <string>

namespace orsel {

// Appends the compact UTF-8 text of value to out, byte for byte the text that
// Json::dump(-1, ' ', false, Json::error_handler_t::replace) gives. A merge or a sync page writes
// thousands of small objects; the library's writer pays for a fresh output adapter and a
// code-point decoder per string, which costs more than the text itself.
void appendJsonText(std::string& out, const Json& value);

}  // namespace orsel
