#pragma once

// Plain values the host's window logic passes to and from its platform layer.

#include <cstdint>

namespace velkaro::host {

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

// Left/top inclusive, right/bottom exclusive, in physical pixels.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

using WindowHandle = void*;   // a top-level window of the platform
using ContentHandle = void*;  // the engine's view as a native child window

// The window messages the host reacts to; everything else is Other and goes to default processing.
enum class MessageKind { Destroy, DpiChanged, Size, Activate, ColorizationChanged, FontChange, Other };

struct Message {
    MessageKind kind = MessageKind::Other;
    std::uint32_t id = 0;  // the platform's own message number, kept for default processing
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
    Rect suggested;          // DpiChanged: the bounds the system proposes
    void* native = nullptr;  // the platform's own event object, when it has one
};

using MessageResult = std::intptr_t;

}  // namespace velkaro::host
