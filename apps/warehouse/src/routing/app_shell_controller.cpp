/*
 * Feeds the shell's view with navigation, layout and badge data and passes its actions on to the
 * router, the session and the scanner. The router supplies the provider container; once attached,
 * the controller listens there for the session and the delivery count and keeps copies of both.
 * The navigation lists are not stored but computed from the session copy and the router's location
 * at each read, so navigationChanged must follow a change of either. The keyboard capture needs
 * the container and the view's window, which can arrive in either order, so both paths end in
 * updateScanner().
 */
#include "routing/app_shell_controller.h"

#include "screens/scanner/open_scanner.h"
#include "routing/shell_hooks.h"
#include "utils/barcode/global_barcode_scanner.h"

#include <QQuickWindow>

namespace velkaro::routing {

AppShellController::AppShellController(QObject* parent) : ScreenController(parent) {
    m_updateCheck.setSingleShot(true);
    m_updateCheck.setInterval(kUpdateCheckDelayMs);
    // The timer dies with the shell, so a shell gone before it fires checks nothing.
    connect(&m_updateCheck, &QTimer::timeout, this, [this] {
        if (m_container) m_container->read(updateCheckProvider)(this);
    });
}

AppShellController::~AppShellController() {
    // Both callbacks capture this and write to members, so they are closed before member
    // destruction begins.
    m_sessionSub.close();
    m_badgeSub.close();
}

void AppShellController::setRouter(RouterController* router) {
    if (m_router == router) return;
    // Drops both connections to the old router; otherwise its page changes would still refresh
    // this shell.
    if (m_router) disconnect(m_router, nullptr, this, nullptr);
    m_router = router;
    if (m_router) {
        // A page change alters the current location, and with it the selected flags and the
        // scanner button, so the navigation properties are announced again. The second connection
        // takes up the router's container anew.
        connect(m_router, &RouterController::pageChanged, this, &AppShellController::navigationChanged);
        connect(m_router, &RouterController::pageChanged, this, &AppShellController::followRouter);
    }
    emit routerChanged();
    followRouter();
}

void AppShellController::setView(QQuickItem* view) {
    if (m_view == view) return;
    if (m_view) disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    // An item can be set before it belongs to a window, or move to another one later; the capture
    // is then set up again from this signal.
    if (m_view) connect(m_view, &QQuickItem::windowChanged, this, &AppShellController::updateScanner);
    emit viewChanged();
    updateScanner();
}

void AppShellController::setWidth(qreal width) {
    if (qFuzzyCompare(m_width, width)) return;
    m_width = width;
    // Sent for a new width even when the layout name stays the same, because width shares this
    // signal.
    emit layoutChanged();
}

QString AppShellController::layout() const {
    switch (layoutForWidth(m_width)) {
        case ShellLayout::Desktop:
            return QStringLiteral("desktop");
        case ShellLayout::Tablet:
            return QStringLiteral("tablet");
        case ShellLayout::Mobile:
            break;
    }
    return QStringLiteral("mobile");
}

void AppShellController::followRouter() {
    attach(m_router ? m_router->container() : nullptr);
}

void AppShellController::attached(vx::ProviderContainer*) {
    // Subscriptions to a previous container are closed first, so that its session and count can no
    // longer overwrite those of the new one.
    m_sessionSub.close();
    m_badgeSub.close();
    m_sessionSub =
        m_container->listen(shellSessionProvider, [this](const ShellSession& s) { setSession(s); });
    m_badgeSub = m_container->listen(pendingDeliveryCountProvider, [this](const int& count) {
        if (count == m_pendingDeliveries) return;
        m_pendingDeliveries = count;
        emit pendingDeliveryCountChanged();
    });
    // The current values are read explicitly, so the shell shows this container's state at once
    // instead of waiting for the next change.
    setSession(m_container->read(shellSessionProvider));
    m_pendingDeliveries = m_container->read(pendingDeliveryCountProvider);
    emit pendingDeliveryCountChanged();
    // The flag is not reset, so attaching to another container later does not start a second
    // check. The delay runs from the first attachment, 2000 ms.
    if (!m_updateCheckScheduled) {
        m_updateCheckScheduled = true;
        m_updateCheck.start();
    }
    updateScanner();
}

void AppShellController::setSession(const ShellSession& session) {
    // An equal session is dropped here, which spares the view from rebuilding its navigation
    // lists.
    if (session == m_session) return;
    m_session = session;
    emit navigationChanged();
}

void AppShellController::updateScanner() {
    QQuickWindow* window = m_view ? m_view->window() : nullptr;
    // The scanner is built from a container and a window, so losing either, as when the view
    // leaves its window, ends the capture.
    if (!m_container || !window) {
        m_scanner.reset();
        return;
    }
    if (m_scanner && m_scanner->window() == window) return;
    m_scanner = std::make_unique<barcode::GlobalBarcodeScanner>(*m_container, window);
}

QList<NavSection> AppShellController::visibleSections() const {
    const QStringList permissions = m_session.permissions();
    return kitchenMode() ? filterKitchenSections(permissions) : filterStandardSections(permissions);
}

QVariantMap AppShellController::itemMap(const NavItem& item) const {
    // The badge entry is only a flag that the item carries a counter; the number itself is the
    // separate pendingDeliveryCount property. The selected flag holds for the location at the
    // moment of the call, so a list kept across a move would mark the old item.
    return {{QStringLiteral("icon"), item.icon},
            {QStringLiteral("image"), item.image},
            {QStringLiteral("label"), item.label},
            {QStringLiteral("route"), item.route},
            {QStringLiteral("badge"), item.badge},
            {QStringLiteral("selected"), isSelected(currentLocation(), item.route)}};
}

QVariantList AppShellController::sections() const {
    QVariantList out;
    for (const NavSection& section : visibleSections()) {
        QVariantList items;
        for (const NavItem& item : section.items) items.append(itemMap(item));
        out.append(QVariantMap{{QStringLiteral("title"), section.title}, {QStringLiteral("items"), items}});
    }
    return out;
}

QVariantList AppShellController::flatItems() const {
    QVariantList out;
    // The same items in the same order as sections(), without the section titles.
    for (const NavSection& section : visibleSections())
        for (const NavItem& item : section.items) out.append(itemMap(item));
    return out;
}

QVariantList AppShellController::fixedItems() const {
    QVariantList out;
    // The namespace is spelled out to reach the free function in the navigation model; the bare
    // name would find this method.
    for (const NavItem& item : routing::fixedItems(m_session.permissions())) out.append(itemMap(item));
    return out;
}

QVariantList AppShellController::mobileItems() const {
    // Indexed by the numeric value of MobileBarEntry::Kind below, so the order of these names must
    // match the order of that enum.
    static const char* kinds[] = {"item", "scanner", "more"};
    QVariantList out;
    for (const MobileBarEntry& e :
         mobileBarEntries(m_session.permissions(), kitchenMode(), currentLocation())) {
        // Only entries of kind Item can be selected; the scanner and menu buttons carry no route.
        out.append(QVariantMap{{QStringLiteral("kind"), QString::fromLatin1(kinds[int(e.kind)])},
                               {QStringLiteral("icon"), e.icon},
                               {QStringLiteral("label"), e.label},
                               {QStringLiteral("route"), e.route},
                               {QStringLiteral("selected"), e.kind == MobileBarEntry::Kind::Item &&
                                                                isSelected(currentLocation(), e.route)}});
    }
    return out;
}

void AppShellController::toggleCollapsed() {
    m_collapsed = !m_collapsed;
    emit collapsedChanged();
}

void AppShellController::go(const QString& route) {
    if (m_router) m_router->go(route);
}

void AppShellController::signOut() {
    // The provider yields a function, which is called at once; it starts the logout and returns
    // without waiting for it.
    if (m_container) m_container->read(signOutProvider)();
}

namespace {

// The view is taken by value, so the coroutine holds its own guarded pointer, which turns null if
// the item is destroyed while the camera is open.
QCoro::Task<> scanAndRoute(QPointer<QQuickItem> view) {
    const std::optional<QString> code = scanner::scannerResultCode(co_await scanner::openScanner(view));
    // A cancelled scan, or a shell gone meanwhile, changes nothing.
    if (!code || !view) co_return;
    // Reached only with a code and a living view; from here the code is handled like one typed by
    // a keyboard scanner.
    barcode::GlobalBarcodeScanner::handleExternalBarcode(view, *code);
}

}  // namespace

void AppShellController::scanWithCamera() {
    if (m_view) tasks().run(scanAndRoute(m_view));
}

}  // namespace velkaro::routing
