// The floor of the start-up benchmark: an empty Qt Quick window of the program's size, reporting its
// first frame on screen and quitting.

#include <QGuiApplication>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.resize(1280, 720);
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &app,
        [] {
            std::fprintf(stderr, "first frame on screen\n");
            std::fflush(stderr);
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
    window.show();
    return app.exec();
}
