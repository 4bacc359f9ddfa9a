#pragma once

class QQuickWindow;

namespace velkaro {

// With VELKARO_SCREENSHOT=<file.png> set, saves the window once it has drawn a settled frame
// and quits; scripts/screenshot drives the application through this.
void installScreenshotHook(QQuickWindow* window);

}  // namespace velkaro
