// The floor of the start-up benchmark: an empty Qt Quick window of the program's size, reporting its
// first frame on screen and quitting.

#include "first_frame.h"

#include <QGuiApplication>
#include <QQuickWindow>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.resize(1280, 720);
    reportFirstFrameAndQuit(window);
    window.show();
    return app.exec();
}
