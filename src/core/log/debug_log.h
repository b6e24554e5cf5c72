#pragma once

#include <QString>

namespace orsel {

// Writes one plain line to the debug output. Background work reports its failures this way;
// never pass a token, password, authorization header or signed address.
void debugLine(const QString& line);

// The same line followed by the current stack trace, for the few places whose failures need one.
void debugLineWithStack(const QString& line);

// Outside text (an id of a backend row, say) cut to a length that keeps a debug line readable.
[[nodiscard]] QString debugExcerpt(const QString& text);

}  // namespace orsel
