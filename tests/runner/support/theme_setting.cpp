/*
 * Stores the given number as a DWORD registry value under the current user's key, or deletes that
 * value when the optional is empty.
 */
#include "support/theme_setting.h"

namespace orsel::runner_test {

void SetAppsUseLightTheme(std::optional<DWORD> value)
{
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    if (!value) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
        return;
    }
    const DWORD light = *value;
    RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &light, sizeof(light));
}

}  // namespace orsel::runner_test
