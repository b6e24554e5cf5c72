#pragma once

#include <string>
#include <vector>

namespace orsel {

// Opens a console for standard output and error and points both streams, and the engine's, at it.
// Only for a program started under a debugger without a console of its parent.
void AttachOrCreateConsole();

// The program's arguments after its own path, as UTF-8; an argument that cannot be converted is
// an empty text at its place.
[[nodiscard]] std::vector<std::string> CommandLineArgumentsUtf8();

// UTF-8 of at most the first 32767 units of a zero-terminated UTF-16 text; empty for no text or
// one that holds an unpaired surrogate.
[[nodiscard]] std::string Utf16ToUtf8(const wchar_t* utf16);

}  // namespace orsel
