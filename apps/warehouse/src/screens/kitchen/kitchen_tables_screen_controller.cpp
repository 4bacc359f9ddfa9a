/*
 * Keeps the screen's tables in memory and hands them to QML as lists of maps, with the display
 * texts already composed. addTable and deleteTable change m_tables and then emit tablesChanged,
 * which makes bindings call tables() again and rebuild the whole list. The zones come from one
 * constant array that both fills the picker and checks the zone addTable receives.
 */
#include "screens/kitchen/kitchen_tables_screen_controller.h"

#include "common/number_input.h"
#include "utils/snack_bar.h"

#include <QDateTime>

#include <chrono>

namespace velkaro::kitchen {

namespace {

struct Zone {
    const char* label;
    const char* value;
};
// The label is shown and the value is what a table stores: picking "Летняя терраса" stores
// "Летник". The first entry is also the fallback in addTable, so reordering the array changes the
// zone an unknown value gets.
constexpr Zone kZones[] = {
    {"Основной зал", "Зал"},
    {"VIP-кабинет", "VIP-кабинет"},
    {"Летняя терраса", "Летник"},
    {"Барная стойка", "Бар"},
};

bool knownZone(const QString& value) {
    for (const Zone& z : kZones)
        if (value == QString::fromUtf8(z.value)) return true;
    return false;
}

}  // namespace

QList<KitchenTable> sampleTables() {
    return {{QStringLiteral("1"), QStringLiteral("Стол №1"), 4, QStringLiteral("Зал")},
            {QStringLiteral("2"), QStringLiteral("Стол №2"), 4, QStringLiteral("Зал")},
            {QStringLiteral("3"), QStringLiteral("Стол №3"), 2, QStringLiteral("Зал")},
            {QStringLiteral("4"), QStringLiteral("Стол №4"), 6, QStringLiteral("VIP-кабинет")},
            {QStringLiteral("5"), QStringLiteral("Терраса 1"), 4, QStringLiteral("Летник")},
            {QStringLiteral("6"), QStringLiteral("Терраса 2"), 4, QStringLiteral("Летник")}};
}

// The default clock reads the system time; setClock can replace it to make the ids of new tables
// predictable.
KitchenTablesScreenController::KitchenTablesScreenController(QObject* parent)
    : ScreenController(parent), m_tables(sampleTables()), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

QVariantList KitchenTablesScreenController::tables() const {
    QVariantList out;
    for (const KitchenTable& t : m_tables)
        out << QVariantMap{{QStringLiteral("id"), t.id},
                           {QStringLiteral("name"), t.name},
                           {QStringLiteral("seats"), t.seats},
                           {QStringLiteral("zone"), t.zone},
                           {QStringLiteral("zoneText"), QStringLiteral("Зона: ") + t.zone},
                           {QStringLiteral("seatsText"), QStringLiteral("Мест: ") + QString::number(t.seats)}};
    return out;
}

QVariantList KitchenTablesScreenController::zones() const {
    QVariantList out;
    for (const Zone& z : kZones)
        out << QVariantMap{{QStringLiteral("label"), QString::fromUtf8(z.label)},
                           {QStringLiteral("value"), QString::fromUtf8(z.value)}};
    return out;
}

bool KitchenTablesScreenController::addTable(const QString& name, const QString& seatsText, const QString& zone) {
    // Only a field left empty stops the dialog; a name of blanks is taken, trimmed to nothing.
    if (name.isEmpty()) return false;
    const NumberReading seats = readNumber(seatsText, NumberKind::quantity);
    // An empty field passes this check and gets the default below; other text that does not read
    // as a quantity ends the call before the list is touched.
    if (!seats.ok() && !seats.isEmpty()) return false;  // refused at the field
    KitchenTable table;
    table.id = QString::number(m_clock());
    table.name = name.trimmed();
    // "6" gives 6 and an empty field gives kDefaultSeats, which is 4.
    table.seats = seats.ok() ? int(seats.value) : kDefaultSeats;
    table.zone = knownZone(zone) ? zone : QString::fromUtf8(kZones[0].value);
    m_tables.append(table);
    emit tablesChanged();
    return true;
}

void KitchenTablesScreenController::deleteTable(int index) {
    // An index outside the list changes nothing and emits nothing, so QML does not rebuild its
    // cards for it.
    if (index < 0 || index >= m_tables.size()) return;
    m_tables.removeAt(index);
    emit tablesChanged();
}

void KitchenTablesScreenController::printQr() {
    SnackBarOptions options;
    options.duration = std::chrono::seconds(4);
    showInfoSnackBarAlways(m_container, QStringLiteral("QR-код отправлен на печать"), options);
}

}  // namespace velkaro::kitchen
