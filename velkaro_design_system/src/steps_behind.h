#pragma once

#include <QObject>

#include <functional>
#include <vector>

namespace DesignSystem {

// Runs `steps` in order on `context`'s thread, each from an event of low priority, so whatever else
// is queued for that thread meanwhile, even after the steps were started, is handled before the next
// step rather than after all of them. Meant for warm-up work while another thread may wait on this
// one: the QML loader sets up each module it imports on the engine's thread and waits for that.
// Steps not run when `context` is destroyed are dropped.
void runStepsBehind(QObject* context, std::vector<std::function<void()>> steps);

}  // namespace DesignSystem
