// Stands in for the desktop window manager's library beside the program under test, so that the
// window attributes the program sets can be read back from the record.
#include "support/test_record.h"

#include <windows.h>

#include <string>

extern "C" HRESULT WINAPI DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    std::string line = "window attribute " + std::to_string(attribute) + " size " + std::to_string(size);
    if (value && size == sizeof(DWORD))
        line += " value " + std::to_string(*static_cast<const DWORD*>(value));
    if (!IsWindow(window))
        line += " on no window";
    orsel::runner_test::AppendTestRecord(line);
    return S_OK;
}
