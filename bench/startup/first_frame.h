#pragma once
// The start-up benchmark's programs report their first frame on screen the same way, then quit.

#include <QCoreApplication>
#include <QQuickWindow>

#include <cstdio>

inline void reportFirstFrameAndQuit(QQuickWindow& window) {
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, QCoreApplication::instance(),
        [] {
            std::fprintf(stderr, "first frame on screen\n");
            std::fflush(stderr);
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}
