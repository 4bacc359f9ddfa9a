#pragma once

// One snack bar service for a test process, given to each test scope through its override, so a
// test can read the message a screen showed.

#include "utils/snack_bar.h"

namespace testing {

inline velkaro::SnackBarService& snackBars() {
    static velkaro::SnackBarService service;
    return service;
}

inline vx::Override snackBarsOverride() {
    return velkaro::snackBarServiceProvider.overrideWithValue(&snackBars());
}

}  // namespace testing
