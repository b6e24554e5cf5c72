/*
 * Reads environment variables, converts UTF-16 to UTF-8 and appends lines to the record file,
 * whose path is looked up again for each line; without a path, or when the file cannot be opened,
 * the line is dropped.
 */
#include "support/test_record.h"

#include <windows.h>

namespace orsel::runner_test {

std::wstring EnvironmentText(const wchar_t* name)
{
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return {};
    // This size counts the terminating null, while the second call returns the length without it:
    // for "abc" 4, then 3.
    std::wstring text(size, L'\0');
    text.resize(GetEnvironmentVariableW(name, text.data(), size));
    return text;
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int units = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), units, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

void AppendTestRecord(const std::string& line)
{
    const std::wstring path = EnvironmentText(L"ORSEL_TEST_RECORD");
    if (path.empty())
        return;
    // Opened for each line, so that a program that dies still leaves everything before it.
    const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string text = line + "\n";
    DWORD written = 0;
    // With append access alone, the write lands at the current end of the file, after lines from
    // other processes.
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace orsel::runner_test
