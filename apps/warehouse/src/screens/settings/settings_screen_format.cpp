/*
 * Builds the settings screen's content as plain values: SettingsView::of takes the rights from the
 * session, settingsSections turns the view into titled lists of items, and toMap flattens an item
 * into a variant map. The remaining functions shape session data, employees, roles, warehouses and
 * exchange rates into rows of texts and flags. Nothing is stored between calls, so a change shows
 * up only when the caller builds the lists again. Switch items carry no position of their own;
 * toggleValue finds it from the item's key, so keys set in settingsSections and keys tested in
 * toggleValue must stay in step.
 */
#include "screens/settings/settings_screen_format.h"

#include "common/number_input.h"
#include "screens/common/staff_format.h"

namespace velkaro::settings {

namespace {

SettingsItem sheet(const char* title, const QString& subtitle, const char* icon, const char* key) {
    // The values are matched to SettingsItem's fields by position: the three bools are toggle,
    // currency and soon. Reordering those fields would still compile and silently change what an
    // item does.
    return {QString::fromUtf8(title), subtitle, QString::fromLatin1(icon), false, false, false, QString::fromLatin1(key)};
}

// The key stays empty, so a handler that dispatches by key has nothing to match for these items.
SettingsItem soon(const char* title, const char* subtitle, const char* icon) {
    return {QString::fromUtf8(title), QString::fromUtf8(subtitle), QString::fromLatin1(icon), false, false, true, {}};
}

}  // namespace

// A field added to SettingsItem reaches readers of the map only when it is added here as well.
QVariantMap SettingsItem::toMap() const {
    return {{QStringLiteral("title"), title},   {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("icon"), icon},     {QStringLiteral("toggle"), toggle},
            {QStringLiteral("currency"), currency}, {QStringLiteral("soon"), soon},
            {QStringLiteral("key"), key}};
}

// Fills only the two rights. Theme, currency, notifications and arrivalAsExpense keep their
// defaults, so the caller has to set them before passing the view to settingsSections.
SettingsView SettingsView::of(const AuthState& session) {
    SettingsView view;
    view.canManageEmployees = session.hasPermission(QStringLiteral("employees"));
    // The employee is tested first because a session may have none; such a session is not an
    // owner.
    view.isOwner = session.currentEmployee && session.currentEmployee->id().startsWith(QLatin1String("owner-"));
    return view;
}

// Sections appear in the order they are appended. "Доступ" and "Калькулятор" depend on the view's
// rights, so a section's index is not fixed: "Продажи" is at 3 with canManageEmployees and at 2
// without it.
QList<SettingsSection> settingsSections(const SettingsView& view) {
    QList<SettingsSection> sections;
    // ThemeMode::System counts as not dark, so the subtitle then reads "Выключена". toggleValue
    // uses the same test, which keeps the switch and its subtitle in agreement.
    const bool dark = view.theme == ThemeMode::Dark;
    // This switch has an empty key on purpose of the lookup: toggleValue answers with the theme
    // for a key it does not recognise.
    sections.append({QStringLiteral("Вид"),
                     {{QStringLiteral("Тёмная тема"), dark ? QStringLiteral("Включена") : QStringLiteral("Выключена"),
                       QStringLiteral("dark_mode"), true, false, false, {}}}});
    sections.append(
        {QStringLiteral("Организация"),
         {sheet("Профиль компании", QStringLiteral("Название, владелец и дата регистрации"), "business", "company"),
          sheet("Витрина магазина", QStringLiteral("Логотип, баннер и описание"), "storefront", "storefront"),
          sheet("Группы складов", QStringLiteral("Управление группами"), "category", "groups"),
          sheet("Склады", QStringLiteral("Управление складами и магазинами"), "store", "warehouses")}});
    if (view.canManageEmployees)
        sections.append({QStringLiteral("Доступ"),
                         {sheet("Роли и права", QStringLiteral("Настройка ролей"), "admin_panel_settings", "roles"),
                          sheet("Безопасность", QStringLiteral("PIN-коды сотрудников"), "shield", "security")}});
    sections.append(
        {QStringLiteral("Продажи"),
         {sheet("Чековый принтер", QStringLiteral("Выбор принтера и настройка чека"), "receipt_long", "receipt"),
          sheet("Ценовые правила", QStringLiteral("Скидки для оптовых и VIP клиентов"), "price_change", "pricing"),
          sheet("Способы оплаты", QStringLiteral("Кастомные способы с QR кодами"), "card", "payment_methods")}});
    // The currency item is marked by its currency flag and has no key, while the notifications
    // switch needs its key for toggleValue to find the right position.
    sections.append(
        {QStringLiteral("Система"),
         {{QStringLiteral("Валюта"), currencySubtitle(view.currency), QStringLiteral("monetization_on"), false, true,
           false, {}},
          {QStringLiteral("Уведомления"),
           view.notifications ? QStringLiteral("Включены") : QStringLiteral("Отключены"),
           QStringLiteral("notifications_active"), true, false, false, QStringLiteral("notifications")},
          soon("Интеграции", "1С, Элсом, WhatsApp", "extension"),
          soon("Экспорт/Импорт", "Excel, CSV", "import_export")}});
    if (view.isOwner)
        sections.append({QStringLiteral("Калькулятор"),
                         {{QStringLiteral("Приход как расход"),
                           view.arrivalAsExpense ? QStringLiteral("Приход считается расходом")
                                                 : QStringLiteral("Приход не считается расходом"),
                           QStringLiteral("calculate"), true, false, false, QStringLiteral("arrival_expense")}}});
    return sections;
}

bool toggleValue(const SettingsView& view, const QString& key) {
    if (key == QLatin1String("notifications")) return view.notifications;
    if (key == QLatin1String("arrival_expense")) return view.arrivalAsExpense;
    // Reached by the theme switch's empty key, but also by any misspelt or new key. A new switch
    // therefore needs its own line above, or it would mirror the theme.
    return view.theme == ThemeMode::Dark;
}

QString inDevelopmentMessage(const QString& title) {
    return QStringLiteral("«") + title + QStringLiteral("» — в разработке");
}

QString listError(const QString& message) { return QStringLiteral("Ошибка: ") + message; }

QVariantList companyProfileRows(const AuthState& session) {
    const std::optional<Company>& company = session.currentCompany;
    // A missing company and a company with an empty title give the same placeholder.
    const QString title = company && !company->title().isEmpty() ? company->title() : QStringLiteral("Не указано");
    const QString owner = session.currentEmployee ? session.currentEmployee->name() : QStringLiteral("—");
    QString created = QStringLiteral("—");
    // The dash stays when there is no company or its date is not valid. Conversion to local time
    // comes before formatting and can move the day: 20:00 UTC at UTC+6 is 02:00, so the next day
    // is shown.
    if (company && company->createdAt().isValid())
        created = company->createdAt().toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
    auto row = [](const char* icon, const char* label, const QString& value) {
        return QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("value"), value}};
    };
    // The count covers the warehouses available to this session, not those of the company as a
    // whole.
    return {row("business", "Название", title), row("person", "Владелец", owner),
            row("calendar", "Дата регистрации", created),
            row("warehouse", "Складов", QString::number(session.availableWarehouses.size()))};
}

// Scans all the warehouses once per group and keeps both lists' order. A warehouse with no group,
// or with a group id absent from groupRows, lands in no tile.
QVariantList warehouseGroupTiles(const QList<QVariantMap>& groupRows, const QList<Warehouse>& warehouses) {
    QVariantList tiles;
    for (const QVariantMap& group : groupRows) {
        const QString id = group.value(QStringLiteral("id")).toString();
        QString name = group.value(QStringLiteral("name")).toString();
        if (name.isEmpty()) name = QStringLiteral("Без названия");
        QStringList lines;
        // The group id is optional, so it is checked before it is dereferenced.
        for (const Warehouse& w : warehouses)
            if (w.groupId() && *w.groupId() == id) lines << QStringLiteral("• ") + w.name();
        // The count is taken from the collected lines, so it always agrees with the names listed;
        // a group without warehouses still gets a tile, with "0 скл.".
        tiles << QVariantMap{{QStringLiteral("name"), name},
                             {QStringLiteral("count"), QString::number(lines.size()) + QStringLiteral(" скл.")},
                             {QStringLiteral("warehouses"), lines}};
    }
    return tiles;
}

QString warehousesCountText(qsizetype count) { return QString::number(count) + QStringLiteral(" складов"); }

// A warehouse without an address gets an empty text, so each tile carries the same set of keys.
QVariantList warehouseTiles(const AuthState& session) {
    QVariantList tiles;
    for (const Warehouse& w : session.availableWarehouses)
        tiles << QVariantMap{{QStringLiteral("name"), w.name()},
                             {QStringLiteral("address"), w.address().value_or(QString())},
                             {QStringLiteral("current"), session.selectedWarehouseId == w.id()},
                             {QStringLiteral("active"), w.isActive()},
                             {QStringLiteral("status"),
                              w.isActive() ? QStringLiteral("Активен") : QStringLiteral("Неактивен")}};
    return tiles;
}

QVariantList roleTiles(const QList<Role>& roles) {
    QVariantList tiles;
    for (const Role& role : roles) {
        QStringList chips;
        // One chip per permission, in the order the role holds them.
        for (const QString& key : role.permissions()) chips << staff::permissionLabel(key);
        tiles << QVariantMap{{QStringLiteral("id"), role.id()},
                             {QStringLiteral("name"), role.name()},
                             {QStringLiteral("system"), role.isSystem()},
                             {QStringLiteral("icon"), role.isSystem() ? QStringLiteral("shield")
                                                                      : QStringLiteral("admin_panel_settings")},
                             {QStringLiteral("chips"), chips}};
    }
    return tiles;
}

QVariantList securityTiles(const QList<Employee>& employees) {
    QVariantList tiles;
    for (const Employee& e : employees) {
        // An absent list means access to all warehouses, whereas a present list is counted even
        // when empty: two ids give "2 складов", an empty list "0 складов".
        const std::optional<QStringList>& allowed = e.allowedWarehouses();
        // Only whether a PIN is set leaves this function: never the PIN.
        tiles << QVariantMap{{QStringLiteral("letter"), staff::avatarLetter(e.name())},
                             {QStringLiteral("name"), e.name()},
                             {QStringLiteral("access"), allowed ? warehousesCountText(allowed->size())
                                                                : QStringLiteral("Все склады")},
                             {QStringLiteral("hasPin"), !e.pinCode().isEmpty()}};
    }
    return tiles;
}

// Leaves the parsing to readNumber under the money rules and adds no range check of its own. An
// empty result means the text was refused, which keeps it distinct from a valid 0.
std::optional<double> readPercent(const QString& text) {
    const NumberReading reading = readNumber(text, NumberKind::money);
    if (!reading.ok()) return std::nullopt;
    return reading.value;
}

// Looks for a point only, so it relies on numberFieldText writing the decimals with one: 5 becomes
// "5.0", while 7.5 stays "7.5".
QString percentFieldText(double percent) {
    QString text = numberFieldText(percent);
    if (!text.contains(u'.')) text += QStringLiteral(".0");
    return text;
}

QVariantList currencyRows(AppCurrency chosen, const std::optional<ExchangeRates>& rates) {
    QVariantList rows;
    for (AppCurrency c : allCurrencies()) {
        const QString code = currencyCode(c);
        QString subtitle = code + QStringLiteral(" — ") + currencySymbol(c);
        // Rates are quoted in kgs, so that currency has no rate line against itself. Without rates
        // the others show just code and symbol; with them a rate of 87.5 is written as "87.5000".
        if (c != AppCurrency::kgs && rates)
            subtitle += QStringLiteral("\nКурс НБ КР: 1 ") + code + QStringLiteral(" = ") +
                        QString::number(rates->getRate(code), 'f', 4) + QStringLiteral(" с");
        // The size is read before the row is appended, so the first row gets index 0 and each
        // index equals the row's position. "tall" depends on the currency alone, so it does not
        // change when rates arrive.
        rows << QVariantMap{{QStringLiteral("index"), int(rows.size())},
                            {QStringLiteral("name"), currencyDisplayName(c)},
                            {QStringLiteral("subtitle"), subtitle},
                            {QStringLiteral("tall"), c != AppCurrency::kgs},
                            {QStringLiteral("chosen"), c == chosen}};
    }
    return rows;
}

QString ratesStatus(const RatesState& rates) { return listStatus(rates); }

// Tests the error before the value, in the same order as listStatus, so text and status agree. An
// error therefore wins even if an earlier value is still held; with neither, the line is empty.
QString ratesLine(const RatesState& rates) {
    if (rates.hasError()) return QStringLiteral("Не удалось загрузить свежие курсы (офлайн)");
    if (!rates.hasValue()) return {};
    return QStringLiteral("Данные НБ КР обновлены: ") +
           rates.value().updatedAt().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

QString currencySubtitle(AppCurrency currency) {
    return currencyDisplayName(currency) + QStringLiteral(" (") + currencyCode(currency) + QStringLiteral(")");
}

}  // namespace velkaro::settings
