#pragma once

// The functions of the Windows toast library as this program calls them. The library is an
// outside component loaded by name at run time (see win32/toast_library_module.h); this header
// needs neither Qt nor Windows, so both the loader and the Qt side read it.
//
// Every text is UTF-16 and ends with a zero unit. A library handle comes from create and is
// passed to every other call; the library stays set up for the life of the process.
namespace orsel {

extern "C" {
// A click on a toast; may be called on any thread. The text is valid only during the call.
using ToastClickFunction = void (*)(void* context, const char16_t* launchArgument);
}

struct ToastLibraryEntryPoints {
    void* (*create)() = nullptr;
    // iconPath may be null. Nonzero when the library is ready to show toasts.
    int (*initialize)(void* library, const char16_t* appName, const char16_t* appUserModelId,
                      const char16_t* activatorClassId, const char16_t* iconPath, ToastClickFunction onClick,
                      void* context) = nullptr;
    // The launch argument of the toast whose click started the process, or null when it was not
    // started by a toast; valid until the next call into the library.
    const char16_t* (*launchArgument)(void* library) = nullptr;
    // Nonzero when shown; a toast shown again under the same id replaces the earlier one.
    int (*showXml)(void* library, const char16_t* xml, int id) = nullptr;
    // Nonzero when every toast of the application was removed.
    int (*cancelAll)(void* library) = nullptr;

    [[nodiscard]] bool complete() const { return create && initialize && launchArgument && showXml && cancelAll; }
};

// The names under which the library exports the functions above, in their order.
inline constexpr const char* kToastCreateExport = "orsel_toast_create";
inline constexpr const char* kToastInitializeExport = "orsel_toast_initialize";
inline constexpr const char* kToastLaunchArgumentExport = "orsel_toast_launch_argument";
inline constexpr const char* kToastShowXmlExport = "orsel_toast_show_xml";
inline constexpr const char* kToastCancelAllExport = "orsel_toast_cancel_all";

}  // namespace orsel
