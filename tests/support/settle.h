#pragma once

// Waits until a controller's tasks have all handed back their results (or the time runs out):
// a test drives a controller through its public calls and then looks at what followed.

#include "app/screen_controller.h"

#include <QtTest/QTest>

inline bool settle(const velkaro::ScreenController& controller, int timeoutMs = 10000) {
    return QTest::qWaitFor([&] { return controller.pendingTasks() == 0; }, timeoutMs);
}
