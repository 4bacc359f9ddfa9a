/*
 * Connects the application's current router to the root view. A new router arrives through the
 * provider subscription, and a move within it through locationChanged; both end in refresh(),
 * which works out the page, its file and its properties anew. It then publishes the location for
 * barcode routing and announces the page with a single signal.
 */
#include "routing/router_controller.h"

#include "routing/app_router_provider.h"
#include "utils/barcode/current_location_provider.h"

#include <QHash>

#include <iterator>

namespace velkaro::routing {

namespace {

// Plain pointers to literals let the generated table be constexpr; screenTable() turns them into
// Qt types at run time.
struct ScreenFile {
    const char16_t* name;
    const char16_t* url;
};

// Written by the build from the module's files.
constexpr ScreenFile kScreenFiles[] = {
#include "routing/screen_files.inc"
};

QHash<QString, QUrl> screenTable() {
    QHash<QString, QUrl> table;
    table.reserve(std::size(kScreenFiles));
    for (const ScreenFile& file : kScreenFiles)
        table.insert(QString::fromUtf16(file.name), QUrl(QString::fromUtf16(file.url)));
    return table;
}

}  // namespace

QUrl placeholderUrl() {
    return QUrl(QStringLiteral("qrc:/qt/qml/Velkaro/App/qml/pages/PlaceholderPage.qml"));
}

QUrl screenUrl(const QString& screen) {
    // The hash is built on the first call and reused; a screen without a file gets the
    // placeholder.
    static const QHash<QString, QUrl> screens = screenTable();
    return screens.value(screen, placeholderUrl());
}

RouterController::RouterController(QObject* parent) : ScreenController(parent) {}

RouterController::~RouterController() {
    // The subscription's callback captures this, so it is closed before the members are destroyed.
    m_routerSub.close();
}

void RouterController::attached(vx::ProviderContainer* container) {
    m_routerSub.close();
    try {
        m_routerSub = container->listen(
            appRouterProvider, [this](const std::shared_ptr<AppRouter>& router) { setRouter(router); });
        // Takes over the current router right away, without waiting for a change. If the listener
        // has already delivered it, setRouter() returns early.
        setRouter(container->read(appRouterProvider));
    } catch (const std::exception& e) {
        // Nothing may escape into the view; the session could not be read.
        qCWarning(lcRouting) << "router unavailable:" << e.what();
    }
}

void RouterController::setRouter(std::shared_ptr<AppRouter> router) {
    if (router == m_router) return;
    // A replaced router may still be held elsewhere, and its moves must no longer refresh this
    // page.
    if (m_locationConnection) disconnect(m_locationConnection);
    m_router = std::move(router);
    if (m_router)
        m_locationConnection =
            connect(m_router.get(), &AppRouter::locationChanged, this, &RouterController::refresh);
    refresh();
}

void RouterController::go(const QString& location) {
    if (m_router) m_router->go(location);
}

void RouterController::refresh() {
    // Everything is reset first, so without a router nothing of the previous page remains.
    m_page = PageSetup{};
    m_pageUrl = QUrl();
    m_pageProperties.clear();
    if (m_router && m_router->route()) {
        std::optional<QString> warehouseId = m_container->read(shellSessionProvider).decision.warehouseId;
        m_page = pageFor(*m_router->route(), m_router->current(), warehouseId);
        m_pageUrl = screenUrl(m_page.screen);
        m_pageProperties = m_page.properties;
        // The placeholder receives the title alone, in place of the properties meant for the real
        // screen.
        if (m_pageUrl == placeholderUrl()) m_pageProperties = {{QStringLiteral("title"), m_page.title}};
    } else if (m_router) {
        m_page.inShell = false;
        m_pageUrl = placeholderUrl();
        m_pageProperties = {{QStringLiteral("title"), QStringLiteral("Страница не найдена")}};
    }
    // The keyboard wedge routes codes by the open section.
    if (m_container) m_container->setState(barcode::currentLocationProvider, location());
    // Emitted last, so that listeners such as PageHostModel::follow() read a page, file and
    // properties that belong together.
    emit pageChanged();
}

}  // namespace velkaro::routing
