#pragma once

#include <windows.h>

#include <string>

namespace orsel {

// The program's top-level window: registers the window class, creates the window hidden at a
// size scaled for its monitor's DPI, follows the system's light or dark app mode in the title bar
// and routes window messages to HandleMessage. Subclasses add what the window shows.
class Win32Window {
public:
    struct Point {
        int x = 0;
        int y = 0;
    };
    struct Size {
        unsigned width = 0;
        unsigned height = 0;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden at origin with size, both in logical pixels; an earlier window of
    // this object goes first. False when the window or what OnWindowCreated adds cannot be made.
    bool CreateWindowAt(const std::wstring& title, const Point& origin, const Size& size);
    void ShowWindowNormal();
    void SetQuitOnDestroy(bool quitOnDestroy);
    // Makes content, a child window, fill the client area and take the keyboard focus.
    void AttachContent(HWND content);
    [[nodiscard]] RECT ClientRect() const;
    void DestroyNativeWindow();

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool OnWindowCreated();
    virtual void OnWindowDestroyed();

private:
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    void FillClientArea(HWND child) const;

    bool quitOnDestroy = false;
    HWND windowHandle = nullptr;
    HWND contentHandle = nullptr;
};

}  // namespace orsel
