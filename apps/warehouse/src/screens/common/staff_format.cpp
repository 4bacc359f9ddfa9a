/*
 * Turns permission keys, roles and employees into the texts and CSV cells of the staff screens,
 * and draws random logins and PINs. Permission texts come from one constant table with a fallback
 * for unknown keys, and role names are looked up by id in the list the caller passes. The
 * functions keep no state between calls apart from constants built on first use.
 */
#include "screens/common/staff_format.h"

#include <QHash>
#include <QRandomGenerator>

#include <utility>

namespace velkaro::staff {

namespace {

// Labels hold UTF-8 text and are read with fromUtf8; icon names are plain ASCII, so fromLatin1 is
// enough for them.
struct PermissionText {
    const char* label;
    const char* icon;
};

// Built once, on the first call. A QHash has no stable order, so the table serves lookups only and
// must not be used to order permissions on screen.
const QHash<QString, PermissionText>& permissionTable() {
    static const QHash<QString, PermissionText> table{
        {QStringLiteral("dashboard"), {"Аналитика", "analytics"}},
        {QStringLiteral("sales"), {"Продажа", "shopping_cart"}},
        {QStringLiteral("income"), {"Приход", "download"}},
        {QStringLiteral("transfer"), {"Перемещение", "swap_horiz"}},
        {QStringLiteral("audit"), {"Ревизия", "fact_check"}},
        {QStringLiteral("write_offs"), {"Списание", "delete_sweep"}},
        {QStringLiteral("inventory"), {"Товары", "inventory_2"}},
        {QStringLiteral("services"), {"Услуги", "build"}},
        {QStringLiteral("clients"), {"Клиенты", "people"}},
        {QStringLiteral("employees"), {"Сотрудники", "badge"}},
        {QStringLiteral("reports"), {"Отчёты", "assessment"}},
        {QStringLiteral("settings"), {"Настройки", "settings"}},
        {QStringLiteral("delivery_orders"), {"Заказы доставки", "delivery_dining"}},
        {QStringLiteral("delivery_settings"), {"Настройки доставки", "tune"}},
        {QStringLiteral("trivo_catalog"), {"Каталог Trivo", "storefront"}},
    };
    return table;
}

// The pointer refers into the caller's list and is valid only while that list lives unchanged.
// With duplicate ids the first role wins.
const Role* findRole(const QList<Role>& roles, const QString& id) {
    for (const Role& r : roles)
        if (r.id() == id) return &r;
    return nullptr;
}

}  // namespace

QString permissionLabel(const QString& key) {
    const auto it = permissionTable().constFind(key);
    return it == permissionTable().cend() ? key : QString::fromUtf8(it->label);
}

QString _permIcon(const QString& key) {
    const auto it = permissionTable().constFind(key);
    // An unknown key gets the neutral "check" icon, so its row still has a picture.
    return it == permissionTable().cend() ? QStringLiteral("check") : QString::fromLatin1(it->icon);
}

// The keys "sales" and "audit" give "Продажа, Ревизия"; an empty list gives an empty string.
QString permissionSummary(const QStringList& keys) {
    QStringList labels;
    for (const QString& key : keys) labels << permissionLabel(key);
    return labels.join(QStringLiteral(", "));
}

QString roleLabel(const Employee& employee, const QList<Role>& roles) {
    // A missing role id means the owner, while an id that is not in the list gives a dash, for
    // example before the roles have loaded.
    if (!employee.roleId()) return QStringLiteral("Владелец");
    const Role* role = findRole(roles, *employee.roleId());
    return role ? role->name() : QStringLiteral("—");
}

QString employeeSubtitle(const Employee& employee, const QList<Role>& roles) {
    return roleLabel(employee, roles) + QStringLiteral(" · Логин: ") + employee.pinCode();
}

QString avatarLetter(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("?");
    // A character outside the basic plane takes two code units.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    // Upper-casing may lengthen the text: "ß" becomes "SS".
    return name.left(length).toUpper();
}

QList<QStringList> staffCsvRows(const QList<Employee>& employees, const QList<Role>& roles) {
    QList<QStringList> rows;
    // The header fixes the column order, and each employee row below must list its four cells in
    // the same order. Cells are raw text here, without CSV quoting.
    rows << QStringList{QStringLiteral("Имя"), QStringLiteral("Роль"), QStringLiteral("Статус"),
                        QStringLiteral("Логин")};
    for (const Employee& e : employees) {
        const Role* role = e.roleId() ? findRole(roles, *e.roleId()) : nullptr;
        rows << QStringList{e.name(), role ? role->name() : QStringLiteral("Владелец"),
                            e.isActive() ? QStringLiteral("Активен") : QStringLiteral("Выключен"),
                            e.pinCode()};
    }
    return rows;
}

QString staffCsvFileName(const QDate& date) {
    // Each arg call fills the lowest marker left, so the order must stay day, month, year.
    return QStringLiteral("Сотрудники_%1_%2_%3.csv").arg(date.day()).arg(date.month()).arg(date.year());
}

QString _generateKey() {
    // I, O, 0 and 1 are left out because they are easily confused when read aloud or copied. The
    // 24 letters and 8 digits make 32 symbols, so eight draws give 40 bits.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QRandomGenerator* secure = QRandomGenerator::system();
    QString key;
    key.reserve(9);
    for (int i = 0; i < 8; ++i) {
        // The dash goes in before the fifth symbol, which makes nine characters in all.
        if (i == 4) key += QLatin1Char('-');
        key += alphabet.at(int(secure->bounded(quint32(alphabet.size()))));
    }
    return key;
}

QString _generatePin() {
    QRandomGenerator* secure = QRandomGenerator::system();
    QString pin;
    pin.reserve(6);
    // bounded(10u) yields 0 to 9. The PIN is built as text, so "004271" keeps its zeros.
    for (int i = 0; i < 6; ++i) pin += QLatin1Char(char('0' + secure->bounded(10u)));
    return pin;
}

}  // namespace velkaro::staff
