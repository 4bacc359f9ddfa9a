// Entry of the application module: error hooks, then the boot sequence, which attaches the root
// view (or the start-up error screen) to the host's window.

#include <velkaro/host_api.h>

#include "app/app_locale.h"
#include "app/bootstrap.h"
#include "app/error_hooks.h"
#include "app/view_host.h"
#include "design_system.h"
#include "theme/app_typography.h"
#include "utils/screenshot_hook.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <exception>

Q_IMPORT_QML_PLUGIN(Velkaro_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Velkaro_AppPlugin)

namespace {

// Live until the process ends, as the module does.
QQmlEngine* g_engine = nullptr;
velkaro::ViewHost* g_host = nullptr;
velkaro::AppBootstrap* g_bootstrap = nullptr;

}  // namespace

extern "C" Q_DECL_EXPORT int velkaro_app_main(velkaro::HostContext* context) {
    if (!context || context->apiVersion != velkaro::kHostApiVersion || !context->window) return 1;
    QQuickWindow* window = context->window;

    // The shipped fonts load beside the engine, the local database and the first view's compilation.
    DesignSystem::startLoadingFonts();
    velkaro::installErrorHooks();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    velkaro::installRussianLocale();
    g_engine = new QQmlEngine(qApp);
    g_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    g_engine->setUiLanguage(QStringLiteral("ru_RU"));
    g_host = new velkaro::ViewHost(*g_engine, *window);
    velkaro::installScreenshotHook(window);
    // The sign-in form's text styles get their font engines while the UI thread waits for the
    // database and the root view's compile, not while the form is made.
    DesignSystem::prepareFonts(
        *window,
        {AppTypography::headlineMedium().font(), AppTypography::labelLarge().font(),
         AppTypography::bodySmall().font(), DesignSystem::materialFont(14), DesignSystem::materialFont(16)});

    window->setTitle(QStringLiteral("Velkaro Склад"));
    g_bootstrap = new velkaro::AppBootstrap(*g_host);
    velkaro::spawn(g_bootstrap->run());
    return 0;
}
