#include "runner_utils.h"

#include "engine_embedding.h"

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>

namespace orsel {
namespace {

constexpr size_t kMaxConvertedUnits = 32767;

void ReopenOnConsole(FILE* stream, int descriptor)
{
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}

}  // namespace

void AttachOrCreateConsole()
{
    if (!AllocConsole())
        return;
    ReopenOnConsole(stdout, 1);
    ReopenOnConsole(stderr, 2);
    // The C++ streams buffer apart from the C streams unless told again after the reopening.
    std::ios::sync_with_stdio();
    orsel_engine_resync_output_streams();
}

std::vector<std::string> CommandLineArgumentsUtf8()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> converted;
    for (int i = 1; i < count; ++i)
        converted.push_back(Utf16ToUtf8(arguments[i]));
    LocalFree(arguments);
    return converted;
}

std::string Utf16ToUtf8(const wchar_t* utf16)
{
    if (!utf16)
        return {};
    size_t length = wcsnlen(utf16, kMaxConvertedUnits);
    // A cap that falls between the halves of a pair would turn a valid text into an invalid one;
    // the unit after the cap exists, since no terminator came before it.
    if (length == kMaxConvertedUnits && IS_HIGH_SURROGATE(utf16[length - 1]) && IS_LOW_SURROGATE(utf16[length]))
        --length;
    const int units = static_cast<int>(length);
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, units, nullptr, 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::string utf8(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, units, utf8.data(), size, nullptr, nullptr) == 0)
        return {};
    return utf8;
}

}  // namespace orsel
