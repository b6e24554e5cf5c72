/*
 * Ties one native window to one C++ object. CreateWindowAt passes the object through
 * CreateWindowExW; StaticWindowProc stores it in the window's user data at WM_NCCREATE and from
 * then on hands that window's messages to HandleMessage. Teardown can start from either side:
 * DestroyNativeWindow destroys the window, and WM_DESTROY calls DestroyNativeWindow, having
 * cleared windowHandle so that the window is not destroyed twice. A count of living objects, not
 * of native windows, decides when the shared window class is unregistered.
 */
#include "win32_window.h"

#include "engine_embedding.h"
#include "resources/resource.h"

#include <dwmapi.h>

namespace orsel {
namespace {

constexpr wchar_t kWindowClassName[] = L"OrselBimRunnerWindow";
// Immersive dark mode; older SDK headers have no name for it.
constexpr DWORD kDarkModeAttribute = 20;
constexpr double kDefaultDpi = 96.0;

int live_window_count = 0;

// Whether the window class is registered; the class goes when the last window object does.
class WindowClassRegistry {
public:
    static WindowClassRegistry& instance()
    {
        static WindowClassRegistry registry;
        return registry;
    }

    // Registers the class on the first call, and again on the first one after unregister(). Calls
    // in between only return the name, so their windowProc has no effect.
    const wchar_t* classFor(WNDPROC windowProc)
    {
        if (!m_registered) {
            WNDCLASSW windowClass{};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = windowProc;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            windowClass.lpszClassName = kWindowClassName;
            RegisterClassW(&windowClass);
            m_registered = true;
        }
        return kWindowClassName;
    }

    void unregister()
    {
        UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
        m_registered = false;
    }

private:
    bool m_registered = false;
};

// Follows the app mode of the user's personal settings; without a readable setting the title bar
// stays as the system draws it.
void ApplySystemTheme(HWND window)
{
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    const LSTATUS read =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
    if (read != ERROR_SUCCESS)
        return;
    // A value of 0 means dark apps, so the flag is the reverse of what was read.
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kDarkModeAttribute, &dark, sizeof(dark));
}

// Scales the title bar and frame with the DPI where the system offers it (Windows 10 from 1607).
void EnableNonClientDpiScalingWhereOffered(HWND window)
{
    // Looked up at run time, since importing the function directly would keep the program from
    // starting on a Windows that lacks it.
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    if (auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
            reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    FreeLibrary(user32);
}

// Drops the fraction: at 120 DPI the scale is 1.25, so 1280 becomes 1600 and 10 becomes 12, not
// 12.5.
int Scaled(double logical, double scale)
{
    return static_cast<int>(logical * scale);
}

}  // namespace

Win32Window::Win32Window()
{
    ++live_window_count;
}

Win32Window::~Win32Window()
{
    // Lowered first, so that DestroyNativeWindow sees zero when this was the last object and
    // unregisters the class. A subclass's overrides no longer run from here, as its part of the
    // object is already destroyed.
    --live_window_count;
    DestroyNativeWindow();
}

bool Win32Window::CreateWindowAt(const std::wstring& title, const Point& origin, const Size& size)
{
    DestroyNativeWindow();
    const wchar_t* windowClass = WindowClassRegistry::instance().classFor(StaticWindowProc);

    const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    const double scale = orsel_engine_monitor_dpi(monitor) / kDefaultDpi;
    const HWND window = CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, Scaled(origin.x, scale),
                                        Scaled(origin.y, scale), Scaled(size.width, scale), Scaled(size.height, scale),
                                        nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    // Runs while the window is still hidden. If it returns false, the window stays in existence
    // until DestroyNativeWindow or the destructor.
    return OnWindowCreated();
}

void Win32Window::ShowWindowNormal()
{
    ShowWindow(windowHandle, SW_SHOWNORMAL);
}

void Win32Window::SetQuitOnDestroy(bool quit)
{
    quitOnDestroy = quit;
}

void Win32Window::AttachContent(HWND content)
{
    contentHandle = content;
    SetParent(content, windowHandle);
    FillClientArea(content);
    SetFocus(content);
}

RECT Win32Window::ClientRect() const
{
    RECT rect{};
    GetClientRect(windowHandle, &rect);
    return rect;
}

// OnWindowDestroyed runs on every call, even without a window, and once more when DestroyWindow
// sends WM_DESTROY from inside this method, so overrides must bear repeated calls.
void Win32Window::DestroyNativeWindow()
{
    OnWindowDestroyed();
    if (windowHandle) {
        DestroyWindow(windowHandle);
        windowHandle = nullptr;
    }
    // Comes after DestroyWindow because Windows refuses to unregister a class that still has
    // windows.
    if (live_window_count == 0)
        WindowClassRegistry::instance().unregister();
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        windowHandle = nullptr;
        DestroyNativeWindow();
        if (quitOnDestroy)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        // Windows suggests a rectangle already scaled for the new DPI. If taking it changes the
        // size, the WM_SIZE that follows refits the content.
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (contentHandle)
            FillClientArea(contentHandle);
        return 0;
    case WM_ACTIVATE:
        if (contentHandle)
            SetFocus(contentHandle);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    default:
        // The window given, not windowHandle: WM_DESTROY has cleared that while messages of the
        // window's teardown still arrive.
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::OnWindowCreated()
{
    return true;
}

void Win32Window::OnWindowDestroyed() {}

LRESULT CALLBACK Win32Window::StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableNonClientDpiScalingWhereOffered(window);
        // Set here because further messages arrive before CreateWindowExW returns the handle.
        self->windowHandle = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object yet and get
    // the default handling.
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

void Win32Window::FillClientArea(HWND child) const
{
    const RECT client = ClientRect();
    MoveWindow(child, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
}

}  // namespace orsel
