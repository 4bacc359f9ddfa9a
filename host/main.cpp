// The host: creates the application and its window, loads the application module from
// data/ beside the executable and hands it the window.

#include <velkaro/host_api.h>

#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStringList arguments = app.arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();

    QQuickWindow window;
    window.setTitle(QStringLiteral("Velkaro"));
    window.resize(1280, 720);

    QLibrary module(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app")));
    auto entry = reinterpret_cast<velkaro::AppEntry>(module.resolve(velkaro::kAppEntrySymbol));
    if (!entry) {
        std::fprintf(stderr, "cannot load the application module: %s\n", qPrintable(module.errorString()));
        return 1;
    }
    velkaro::HostContext context;
    context.window = &window;
    context.arguments = arguments;
    if (entry(&context) != 0) return 1;

    window.show();
    return app.exec();
}
