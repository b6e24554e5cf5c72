// A stand-in of the outside toast library with the five functions the loader looks for; it shows
// nothing. The tests place it where the loader must, or must not, find it.
#include <windows.h>

namespace {

int g_library = 0;

}  // namespace

extern "C" {

__declspec(dllexport) void* orsel_toast_create()
{
    return &g_library;
}

__declspec(dllexport) int orsel_toast_initialize(void*, const char16_t*, const char16_t*, const char16_t*,
                                                 const char16_t*, void (*)(void*, const char16_t*), void*)
{
    return 1;
}

__declspec(dllexport) const char16_t* orsel_toast_launch_argument(void*)
{
    return nullptr;
}

__declspec(dllexport) int orsel_toast_show_xml(void*, const char16_t*, int)
{
    return 1;
}

__declspec(dllexport) int orsel_toast_cancel_all(void*)
{
    return 1;
}
}
