#pragma once

// What passes between the application and its location module (data/location beside the program),
// which holds the positioning library, loaded when a screen first asks for the device's position.
// Only Qt's own types and this header's cross; nothing of either side's QObjects.

#include <QString>

#include <functional>

namespace velkaro::location {

// Why no position came; the numbers are the positioning library's own.
enum class PositionError { Access = 0, Closed = 1, UnknownSource = 2, None = 3, Timeout = 4 };

// The answer to one request, on the thread that made the source.
struct PositionEvents {
    std::function<void(double latitude, double longitude)> found;
    // `detail`: what the source says of itself (its name), possibly nothing.
    std::function<void(PositionError error, const QString& detail)> failed;
};

// The device's position, by any method the system has.
class PositionSource {
public:
    virtual ~PositionSource() = default;
    // One position within `timeoutMs`, answered once through `events`; a new request replaces an
    // unanswered one.
    virtual void requestUpdate(int timeoutMs, PositionEvents events) = 0;
    // The unanswered request, if any, is answered no more.
    virtual void cancel() = 0;
};

// The module's entry: the system's position source (the caller deletes it), or null when it has none.
using PositionSourceEntry = PositionSource* (*)();
inline constexpr char kPositionSourceEntry[] = "velkaro_position_source";

}  // namespace velkaro::location
