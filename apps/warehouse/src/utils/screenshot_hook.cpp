#include "utils/screenshot_hook.h"

#include <QCoreApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace velkaro {

void installScreenshotHook(QQuickWindow* window) {
    const QString path = qEnvironmentVariable("VELKARO_SCREENSHOT");
    if (path.isEmpty()) return;
    // Screenshots choose the window size (WxH) to show the wide, medium and narrow layouts.
    const QStringList size = qEnvironmentVariable("VELKARO_WINDOW_SIZE").split(u'x');
    if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0)
        window->resize(size[0].toInt(), size[1].toInt());
    const int settleMs = qEnvironmentVariableIntValue("VELKARO_SCREENSHOT_DELAY_MS");
    auto* timer = new QTimer(window);
    timer->setSingleShot(true);
    // Wait for the first frame, then give bindings, fonts and images a moment to settle.
    QObject::connect(window, &QQuickWindow::frameSwapped, timer, [timer, settleMs] {
        if (!timer->isActive()) timer->start(settleMs > 0 ? settleMs : 800);
    });
    QObject::connect(timer, &QTimer::timeout, window, [window, path] {
        const QImage image = window->grabWindow();
        const bool ok = !image.isNull() && image.save(path);
        std::fprintf(stderr, ok ? "screenshot: %s\n" : "screenshot failed: %s\n", qPrintable(path));
        QCoreApplication::exit(ok ? 0 : 1);
    });
}

}  // namespace velkaro
