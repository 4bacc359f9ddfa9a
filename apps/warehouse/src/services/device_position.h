#pragma once

// The position source a screen asks: one given to it (tests, platforms), else the system's, made by
// the location module (data/location) at the first request.

#include "services/position_source.h"

#include <memory>

namespace velkaro {

class DevicePosition {
public:
    DevicePosition() = default;
    DevicePosition(const DevicePosition&) = delete;
    DevicePosition& operator=(const DevicePosition&) = delete;
    ~DevicePosition();

    // From now on `source` (not owned) answers; null goes back to the system's.
    void use(location::PositionSource* source);
    // Asks for one position; false, with nothing asked, when there is no position source at all.
    bool request(int timeoutMs, location::PositionEvents events);

private:
    location::PositionSource* m_source = nullptr;
    std::unique_ptr<location::PositionSource> m_owned;
};

}  // namespace velkaro
