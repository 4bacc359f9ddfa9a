#pragma once

// Window messages by which the driver plays the system's and the user's part against the stand-in
// engine's view inside the host process.

#include <windows.h>

namespace velkaro::host::protocol {

// To the host window: the view claims it and answers kViewResult, so default processing never sees it.
inline constexpr const wchar_t* kViewHandles = L"velkaro.standin.view-handles";
inline constexpr LRESULT kViewResult = 4242;
// To the view: it sends the host window WM_DPICHANGED with the rectangle wparam (width, height) and
// lparam (x, y), as Windows does when the window reaches a monitor of another DPI.
inline constexpr const wchar_t* kSimulateDpiChange = L"velkaro.standin.simulate-dpi-change";
// To the view: the keyboard focus goes to the host window, away from the view.
inline constexpr const wchar_t* kMoveFocusAway = L"velkaro.standin.move-focus-away";

inline UINT Message(const wchar_t* name) {
    return RegisterWindowMessageW(name);
}

}  // namespace velkaro::host::protocol
