#pragma once

#include "state/provider.h"

#include <QString>

namespace velkaro::barcode {

// The router's current location ("/sales", "/income/…"); the router sets it on every move.
inline const vx::StateProvider<QString> currentLocationProvider{"currentLocation",
                                                                [](vx::Ref&) { return QString(); }};

}  // namespace velkaro::barcode
