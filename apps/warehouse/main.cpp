// Entry of the application module: attaches the root view to the host's window.

#include <velkaro/host_api.h>

#include "utils/screenshot_hook.h"
#include "app_theme.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

namespace {

QQmlEngine* g_engine = nullptr;  // lives until the process ends, as the module does

}  // namespace

extern "C" Q_DECL_EXPORT int velkaro_app_main(velkaro::HostContext* context) {
    if (!context || context->apiVersion != velkaro::kHostApiVersion || !context->window) return 1;
    QQuickWindow* window = context->window;

    QQuickStyle::setStyle(QStringLiteral("Material"));
    g_engine = new QQmlEngine(qApp);
    g_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));

    AppTheme::instance()->setDark(qEnvironmentVariable("VELKARO_THEME") == QLatin1String("dark"));

    // Screenshots may ask for one view of the module by its file name (letters only).
    QString view = qEnvironmentVariable("VELKARO_VIEW");
    static const QRegularExpression viewName(QStringLiteral("^[A-Za-z]+$"));
    if (!viewName.match(view).hasMatch()) view = QStringLiteral("Main");
    QQmlComponent component(g_engine, QUrl(QStringLiteral("qrc:/qt/qml/Velkaro/App/qml/%1.qml").arg(view)));
    QObject* object = component.create();
    auto* root = qobject_cast<QQuickItem*>(object);
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        delete object;
        return 1;
    }
    root->setParentItem(window->contentItem());
    root->setParent(window);
    auto fit = [window, root] { root->setSize(window->contentItem()->size()); };
    QObject::connect(window->contentItem(), &QQuickItem::widthChanged, root, fit);
    QObject::connect(window->contentItem(), &QQuickItem::heightChanged, root, fit);
    fit();
    window->setTitle(QStringLiteral("Velkaro Склад"));
    velkaro::installScreenshotHook(window);
    return 0;
}
