// velkaro-screens: opens one route or scene of the application over the demo company at a given
// size and theme, waits until it has settled and saves the window as a PNG.
//
//   velkaro-screens OUT.png [--route /path] [--scene NAME] [--theme light|dark] [--size WxH]
//                           [--role owner|manager|cashier|cook] [--strict] [--settle-ms N]
//   velkaro-screens --list

#include "app/app_locale.h"
#include "routing/route_table.h"
#include "scenes.h"
#include "stage.h"
#include "theme/app_theme.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <exception>

// The plugins are linked statically: without these references the linker could drop them, and the
// QML modules would not be found at run time.
Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

namespace {

using namespace velkaro::screens;

// The checked command line. `route` stays empty when the chosen scene brings its own view and no
// route was given.
struct Request {
    QString out;
    QString route;
    const Scene* scene = nullptr;
    bool dark = false;
    QSize size{1280, 720};
    QString role;
    bool strict = false;
    int settleMs = 500;
};

// QML warnings seen while the screen was built; in strict mode any of them fails the picture.
QStringList g_qmlWarnings;
// Set in main() after the arguments are parsed; messageHandler() passes messages on through it.
QtMessageHandler g_previousHandler = nullptr;

// Collects QML trouble and still forwards the message. A message counts if its source file ends in
// .qml, its text holds ".qml:" or it starts with "QQmlComponent:"; debug and info messages are
// forwarded without being counted.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // A component a view item creates (a list's header, a delegate) that fails says only this.
    const bool fromQml =
        QString::fromUtf8(context.file ? context.file : "").endsWith(QLatin1String(".qml")) ||
        message.contains(QLatin1String(".qml:")) || message.startsWith(QLatin1String("QQmlComponent:"));
    if (type != QtDebugMsg && type != QtInfoMsg && fromQml) g_qmlWarnings << message;
    g_previousHandler(type, context, message);
}

// Wrong arguments end with code 2, whereas a picture that fails ends with code 1 in run().
[[noreturn]] void usage(const QString& error) {
    std::fprintf(stderr, "velkaro-screens: %s\n", qPrintable(error));
    std::exit(2);
}

// The query is cut off before the lookup: "/reports?id=wo0&type=write_off" is looked up as
// "/reports".
bool knownRoute(const QString& route) {
    return velkaro::routing::findRoute(route.section(u'?', 0, 0)) != nullptr;
}

Request parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("out"), QStringLiteral("the PNG to write"));
    const QCommandLineOption route(QStringLiteral("route"), QStringLiteral("route to open"),
                                   QStringLiteral("path"));
    const QCommandLineOption scene(QStringLiteral("scene"), QStringLiteral("scene to show"),
                                   QStringLiteral("name"));
    const QCommandLineOption theme(QStringLiteral("theme"), QStringLiteral("light or dark"),
                                   QStringLiteral("theme"), QStringLiteral("light"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("window size"),
                                  QStringLiteral("WxH"), QStringLiteral("1280x720"));
    const QCommandLineOption role(QStringLiteral("role"), QStringLiteral("who works in the shell"),
                                  QStringLiteral("owner|manager|cashier|cook"), QStringLiteral("owner"));
    const QCommandLineOption strict(QStringLiteral("strict"),
                                    QStringLiteral("fail on a QML warning or an empty picture"));
    const QCommandLineOption settle(QStringLiteral("settle-ms"),
                                    QStringLiteral("quiet time before the picture"), QStringLiteral("ms"),
                                    QStringLiteral("500"));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("print the routes and scenes"));
    parser.addOptions({route, scene, theme, size, role, strict, settle, list});
    parser.addHelpOption();
    // process() itself ends the program for --help and for options it does not know.
    parser.process(arguments);

    // Handled before the output file is demanded, so --list works without one.
    if (parser.isSet(list)) {
        for (const velkaro::routing::RouteDef& r : velkaro::routing::routeTable())
            std::printf("route %s\n", qPrintable(r.path));
        for (const Scene& s : scenes())
            std::printf("scene %s\t%s\n", qPrintable(s.name), qPrintable(s.description));
        std::exit(0);
    }

    Request r;
    if (parser.positionalArguments().size() != 1) usage(QStringLiteral("give one output file (OUT.png)"));
    r.out = parser.positionalArguments().first();
    if (parser.isSet(scene)) {
        r.scene = findScene(parser.value(scene));
        if (!r.scene) usage(QStringLiteral("unknown scene %1 (see --list)").arg(parser.value(scene)));
        r.route = r.scene->route;
    }
    // An explicit --route replaces the route of the scene. The dashboard is the fallback when
    // neither gives one, except for a scene with its own view, which needs no route.
    if (parser.isSet(route)) r.route = parser.value(route);
    if (r.route.isEmpty() && !(r.scene && !r.scene->view.isEmpty())) r.route = QStringLiteral("/dashboard");
    if (!r.route.isEmpty() && !knownRoute(r.route))
        usage(QStringLiteral("unknown route %1 (see --list)").arg(r.route));

    const QString themeName = parser.value(theme);
    if (themeName != QLatin1String("light") && themeName != QLatin1String("dark"))
        usage(QStringLiteral("the theme is light or dark"));
    r.dark = themeName == QLatin1String("dark");

    // Two to five digits on both sides: "390x844" passes, "9x844" and "390 x 844" are refused.
    static const QRegularExpression sizePattern(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
    const auto m = sizePattern.match(parser.value(size));
    if (!m.hasMatch()) usage(QStringLiteral("the size is WxH, e.g. 390x844"));
    r.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());

    r.role = parser.value(role);
    r.strict = parser.isSet(strict);
    bool ok = false;
    r.settleMs = parser.value(settle).toInt(&ok);
    if (!ok || r.settleMs < 0) usage(QStringLiteral("--settle-ms takes milliseconds"));
    return r;
}

// A picture of one colour (or nearly) shows nothing: the screen did not draw.
bool looksEmpty(const QImage& image) {
    QSet<QRgb> colours;
    // Samples a grid of roughly 64 steps along the shorter side: for 1280x720 the step is 720 / 64
    // = 11 pixels. An image under 64 pixels gives 0, which is raised to 1 so that the loops
    // advance.
    const int step = qMax(1, qMin(image.width(), image.height()) / 64);
    for (int y = 0; y < image.height(); y += step)
        for (int x = 0; x < image.width(); x += step) colours.insert(image.pixel(x, y));
    return colours.size() < 4;
}

// Makes one picture: options, demo company, page or view, the scene's driver, then the grab. `r`
// is a copy, because the coroutine outlives the call that started it.
QCoro::Task<> take(Stage& stage, Request r) {
    DemoOptions options;
    options.dark = r.dark;
    options.session = sessionForRoute(r.route);
    // The role matters only to a route that would open in the warehouse, so the sign-in page and
    // the warehouse choice keep their own sessions.
    if (r.role != QLatin1String("owner") && options.session == DemoSession::OwnerAtWork) {
        options.session = DemoSession::EmployeeAtWork;
        options.role = r.role;
    }
    // The café screens are open only to a warehouse in kitchen mode.
    if (velkaro::routing::kitchenSwap(r.route.section(u'?', 0, 0), false)) options.backend.kitchen = true;
    // Runs after the defaults from the route and the command line, so what a scene sets here wins,
    // and before the root is opened, which reads the options.
    if (r.scene && r.scene->prepare) r.scene->prepare(options);
    co_await stage.openRoot(options);

    if (r.scene && !r.scene->view.isEmpty()) {
        stage.show(QUrl(r.scene->view));
    } else {
        stage.showApplication();
        co_await stage.go(r.route);
        // For routes the page's list is awaited before the driver starts; a scene with its own
        // view has to do its own waiting.
        co_await screenLoaded(stage);
    }
    if (r.scene && r.scene->drive) co_await r.scene->drive(stage);
    const QImage image = co_await stage.settle(r.settleMs, 8000);
    if (image.isNull()) throw std::runtime_error("the window could not be grabbed");
    // The strict checks come before saving, so a picture that fails them is not written.
    if (r.strict && looksEmpty(image)) throw std::runtime_error("the picture is empty");
    if (r.strict && !g_qmlWarnings.isEmpty())
        throw std::runtime_error("QML warnings:\n" + g_qmlWarnings.join(u'\n').toStdString());
    if (!image.save(r.out)) throw std::runtime_error("cannot write " + r.out.toStdString());
}

// Turns an exception from take() into a message and exit code 1, and ends the event loop in both
// cases.
QCoro::Task<> run(Stage& stage, Request r) {
    int code = 0;
    try {
        co_await take(stage, r);
        std::fprintf(stderr, "screenshot: %s\n", qPrintable(r.out));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velkaro-screens: %s\n", e.what());
        code = 1;
    }
    QCoreApplication::exit(code);
}

}  // namespace

int main(int argc, char** argv) {
    // Caches and settings the application writes stay in a folder of this run.
    QTemporaryDir home;
    // Set before the application object exists, so that paths worked out later already point into
    // the temporary folder.
    for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        qputenv(name, QDir(home.path()).filePath(QString::fromLatin1(name).toLower()).toLocal8Bit());
    // Listing needs no display.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--list") == 0) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The Controls style has to be chosen before QML that imports Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("velkaro-screens"));
    const Request request = parse(app.arguments());
    g_previousHandler = qInstallMessageHandler(messageHandler);
    velkaro::installRussianLocale();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setUiLanguage(QStringLiteral("ru_RU"));
    QObject::connect(&engine, &QQmlEngine::warnings, [](const QList<QQmlError>& warnings) {
        for (const QQmlError& w : warnings) g_qmlWarnings << w.toString();
    });
    // Applied before the window is shown, so that the first frame already has the requested theme.
    AppTheme::instance()->setDark(request.dark);

    QQuickWindow window;
    window.setTitle(QStringLiteral("Velkaro Склад"));
    window.resize(request.size);
    window.show();

    // A screen that never settles still ends the program.
    QTimer::singleShot(60000, &app, [] {
        std::fprintf(stderr, "velkaro-screens: timed out\n");
        QCoreApplication::exit(1);
    });
    // Declared after the engine and the window it refers to, so it is destroyed before them.
    Stage stage(engine, window);
    // The coroutine starts at once and runs to its first suspension; the event loop below carries
    // it on until run() calls exit().
    QCoro::Task<> task = run(stage, request);
    return app.exec();
}
