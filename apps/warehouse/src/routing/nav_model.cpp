/*
 * Defines what the shell's navigation contains and which parts of it a set of permissions opens.
 * Two fixed lists, one for the standard mode and one for the kitchen, go through the same filter,
 * while the settings and help items and the mobile bar are put together by rules of their own. The
 * functions keep no state between calls apart from constant tables, so the result depends on the
 * permissions, mode, location or width passed in. Routes here are plain strings and must match the
 * paths the router knows.
 */
#include "routing/nav_model.h"

#include "theme/app_theme.h"

namespace velkaro::routing {

namespace {

// The key is the permission that opens the item. Icon, route and key are read as Latin-1, so they
// must stay plain ASCII, while the label arrives as a QString because it is Cyrillic. The image
// stays empty; an item shown with a picture instead of an icon is written out as a NavItem, as the
// last standard one is.
NavItem item(const char* icon, const QString& label, const char* route, const char* key, bool badge = false) {
    return NavItem{QString::fromLatin1(icon), QString(), label, QString::fromLatin1(route),
                   QString::fromLatin1(key),  badge};
}

}  // namespace

const QList<NavSection>& standardSections() {
    // Built on the first call and then shared by reference. Filtering keeps the order, so sections
    // and items appear as they are listed here.
    static const QList<NavSection> sections = {
        {QStringLiteral("Главное"),
         {item("analytics", QStringLiteral("Аналитика"), "/dashboard", "dashboard"),
          item("point_of_sale", QStringLiteral("Продажа"), "/sales", "sales")}},
        {QStringLiteral("Операции"),
         {item("download", QStringLiteral("Приход"), "/income", "income"),
          item("swap_horiz", QStringLiteral("Перемещение"), "/transfer", "transfer"),
          item("fact_check", QStringLiteral("Ревизия"), "/audit", "audit"),
          item("delete_sweep", QStringLiteral("Списание"), "/write-offs", "write_offs")}},
        {QStringLiteral("Каталог"),
         {item("inventory_2", QStringLiteral("Товары"), "/inventory", "inventory"),
          item("build_circle", QStringLiteral("Услуги"), "/services", "services")}},
        {QStringLiteral("Контакты"),
         {item("people", QStringLiteral("Клиенты"), "/clients", "clients"),
          item("badge", QStringLiteral("Сотрудники"), "/employees", "employees")}},
        {QStringLiteral("Отчётность"), {item("assessment", QStringLiteral("Отчёты"), "/reports", "reports")}},
        {QStringLiteral("Доставка Trivo"),
         {item("delivery_dining", QStringLiteral("Заказы"), "/delivery-orders", "delivery_orders", true),
          item("tune", QStringLiteral("Настройки доставки"), "/delivery-settings", "delivery_settings"),
          NavItem{QString(), QStringLiteral("trivo_logo"), QStringLiteral("Каталог Trivo"),
                  QStringLiteral("/trivo-catalog"), QStringLiteral("trivo_catalog"), false}}},
    };
    return sections;
}

const QList<NavSection>& kitchenSections() {
    // The kitchen items reuse the permission keys of the standard list instead of having their
    // own. One key can open several items: "sales" opens both the waiter terminal and the kitchen
    // display, "inventory" both the menu and the recipes.
    static const QList<NavSection> sections = {
        {QStringLiteral("Главное"),
         {item("analytics", QStringLiteral("Аналитика"), "/kitchen-analytics", "dashboard"),
          item("delivery_dining", QStringLiteral("Заказы"), "/delivery-orders", "delivery_orders", true)}},
        {QStringLiteral("Заведение"),
         {item("point_of_sale", QStringLiteral("Официант"), "/waiter-terminal", "sales"),
          item("restaurant", QStringLiteral("Кухня (KDS)"), "/kitchen-kds", "sales")}},
        {QStringLiteral("Меню и Рецепты"),
         {item("restaurant_menu", QStringLiteral("Меню"), "/kitchen-menu", "inventory"),
          item("receipt_long", QStringLiteral("Рецепты"), "/kitchen-recipes", "inventory")}},
        {QStringLiteral("Маркетинг"),
         {item("local_offer", QStringLiteral("Промокоды & Скидки"), "/kitchen-promos", "settings"),
          item("qr_code_2", QStringLiteral("Столы & QR"), "/kitchen-tables", "settings")}},
    };
    return sections;
}

QList<NavSection> filterSections(const QList<NavSection>& sections, const QStringList& permissions) {
    QList<NavSection> result;
    for (const NavSection& section : sections) {
        // Allowed items are collected in a new section, so the shared static list stays whole for
        // the next call.
        NavSection kept{section.title, {}};
        for (const NavItem& i : section.items)
            if (permissions.contains(i.permission)) kept.items.append(i);
        // A section left without items is dropped together with its title. With only "inventory"
        // allowed, the standard list shrinks to the catalogue section with its first item, and the
        // kitchen list to the menu section with both of its items.
        if (!kept.items.isEmpty()) result.append(std::move(kept));
    }
    return result;
}

QList<NavSection> filterStandardSections(const QStringList& permissions) {
    return filterSections(standardSections(), permissions);
}

QList<NavSection> filterKitchenSections(const QStringList& permissions) {
    return filterSections(kitchenSections(), permissions);
}

QList<NavItem> fixedItems(const QStringList& permissions) {
    QList<NavItem> items;
    if (permissions.contains(QStringLiteral("settings")))
        items.append(item("settings", QStringLiteral("Настройки"), "/settings", "settings"));
    // Help is added without a permission check, so this list has at least one entry even for an
    // employee with no permissions. Its key is empty, and filterSections() would drop it unless
    // the permissions contained an empty string.
    items.append(item("help_outline", QStringLiteral("Помощь"), "/help", ""));
    return items;
}

bool isSelected(const QString& currentLocation, const QString& route) {
    // A prefix match keeps an item selected on deeper locations and with a query:
    // "/reports?type=x" selects "/reports". The empty route is refused first because every string
    // starts with it.
    return !route.isEmpty() && currentLocation.startsWith(route);
}

ShellLayout layoutForWidth(qreal width) {
    // The same widths the views switch at.
    if (width >= AppTheme::wideWidth()) return ShellLayout::Desktop;
    // Checked from the widest down, and each bound belongs to the larger layout: a width of
    // exactly mediumWidth() is already Tablet.
    if (width >= AppTheme::mediumWidth()) return ShellLayout::Tablet;
    return ShellLayout::Mobile;
}

bool showsScannerButton(const QString& currentLocation) {
    // Matched as prefixes like the selection above, so a location below one of these sections,
    // such as "/income/new", offers the scanner too.
    static const QStringList scanning = {QStringLiteral("/sales"), QStringLiteral("/income"),
                                         QStringLiteral("/transfer"), QStringLiteral("/inventory"),
                                         QStringLiteral("/write-offs")};
    for (const QString& prefix : scanning)
        if (currentLocation.startsWith(prefix)) return true;
    return false;
}

// Entries are appended in the order they appear on the bar. With "dashboard", "sales" and
// "reports" at "/sales", the standard mode gives analytics, sale, scanner, reports and menu. The
// same permissions in kitchen mode at "/kitchen-kds" give analytics, waiter, kitchen display and
// menu: reports are left out there, and that location has no scanner button.
QList<MobileBarEntry> mobileBarEntries(const QStringList& permissions, bool kitchenMode,
                                       const QString& currentLocation) {
    using Kind = MobileBarEntry::Kind;
    const auto has = [&permissions](const char* key) {
        return permissions.contains(QString::fromLatin1(key));
    };
    QList<MobileBarEntry> entries;
    if (has("dashboard"))
        entries.append({Kind::Item, QStringLiteral("analytics"), QStringLiteral("Аналитика"),
                        kitchenMode ? QStringLiteral("/kitchen-analytics") : QStringLiteral("/dashboard")});
    if (has("sales"))
        entries.append(kitchenMode
                           ? MobileBarEntry{Kind::Item, QStringLiteral("point_of_sale"),
                                            QStringLiteral("Официант"), QStringLiteral("/waiter-terminal")}
                           : MobileBarEntry{Kind::Item, QStringLiteral("point_of_sale"),
                                            QStringLiteral("Продажа"), QStringLiteral("/sales")});
    if (showsScannerButton(currentLocation))
        entries.append({Kind::Scanner, QStringLiteral("qr_code_scanner"), QString(), QString()});
    if (!kitchenMode && has("reports"))
        entries.append(
            {Kind::Item, QStringLiteral("assessment"), QStringLiteral("Отчёты"), QStringLiteral("/reports")});
    if (kitchenMode && has("sales"))
        entries.append({Kind::Item, QStringLiteral("restaurant"), QStringLiteral("Кухня (KDS)"),
                        QStringLiteral("/kitchen-kds")});
    // Added last and without a condition, so the bar is never empty and the menu can be reached
    // with no permissions at all.
    entries.append({Kind::More, QStringLiteral("menu"), kMoreLabel, QString()});
    return entries;
}

QString userCardName(const std::optional<QString>& employeeName) {
    // The fallback covers only an absent employee; a name that is present but empty is returned as
    // it is.
    return employeeName ? *employeeName : QStringLiteral("Сотрудник");
}

QString userCardSubtitle(const std::optional<QString>& roleName,
                         const std::optional<QString>& warehouseName) {
    // The space after the role is part of the separator and is added in every case: role "Admin"
    // with warehouse "Main" gives "Admin • Main", and a missing role leaves " • Main".
    QString text = roleName.value_or(QString()) + QLatin1Char(' ');
    if (warehouseName) text += QStringLiteral("• ") + *warehouseName;
    return text;
}

}  // namespace velkaro::routing
