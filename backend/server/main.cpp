// velkaro-backend: the local stand-in for the hosted backend, for development, the demo and the tests.
#include "src/config.h"
#include "src/http_server.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("velkaro-backend");

    QString error;
    auto config =
        velkaro::backend::loadConfig(app.arguments(), QProcessEnvironment::systemEnvironment(), &error);
    // A request for help also ends here, since loadConfig hands the help text back as its error;
    // it is printed to stderr with exit code 2, while a failed start gives 1.
    if (!config) {
        std::fprintf(stderr, "velkaro-backend: %s\n", qPrintable(error));
        return 2;
    }
    velkaro::backend::BackendServer server(*config);
    if (!server.start(&error)) {
        std::fprintf(stderr, "velkaro-backend: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("velkaro-backend listening on http://127.0.0.1:%u\n", unsigned(server.port()));
    // Stdout is buffered when it goes to a pipe, so without the flush a waiting process might not
    // see the line while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
