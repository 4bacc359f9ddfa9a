/*
 * Lists the delivery zones of the selected warehouse and switches, deletes or adds them. Reads are
 * numbered, so that overlapping answers cannot replace newer rows with older ones. Writes go one
 * at a time under m_busy: each passes through sendWrite and ends in written, which shows an error
 * or starts a reload. The three add methods read their form fields first, give up on any error,
 * build rows from baseRow and hand them to insert. The polygon form also takes its boundary from a
 * ZonePolygonEditorController made here.
 */
#include "screens/delivery/zones_screen_controller.h"

#include "app/error_hooks.h"
#include "common/error_text.h"
#include "common/number_input.h"
#include "config/app_config.h"
#include "data/backend/supabase.h"
#include "providers/auth_provider.h"
#include "screens/delivery/zones_polygon_editor.h"
#include "screens/delivery/zones_tile.h"
#include "utils/snack_bar.h"

#include <QDateTime>
#include <QJsonObject>
#include <QLoggingCategory>

#include <exception>

namespace velkaro::delivery {

namespace {

Q_LOGGING_CATEGORY(lcZones, "velkaro.delivery.zones")

constexpr double kCountryFee = 300;
constexpr double kCountryMinOrder = 1000;
// One day. Like the fee and minimum above, it applies when the form's field is left empty.
constexpr int kCountryMinutes = 1440;
constexpr int kCityMinutes = 90;
constexpr int kPolygonMinutes = 60;

struct ZonesLoad {
    QJsonArray rows;
    // Tells a warehouse without zones from a read that failed; both have no rows, but only the
    // first may clear the list.
    bool ok = false;
};

// A write's failure as the user reads it after "Ошибка: ", and as the error hooks log it.
struct WriteResult {
    QString error;  // empty: done
    // Stays null when the query ran but matched no row, so that case is shown to the user without
    // being reported to the error hooks.
    std::exception_ptr failure;
};

// Kept out of the coroutines: this compiler cannot place a string literal's array in a coroutine frame.
PostgrestQuery loadQuery(SupabaseClient* client, const QString& warehouseId) {
    PostgrestQuery query = client->from(QStringLiteral("delivery_zones")).select();
    query.eq(QStringLiteral("warehouse_id"), warehouseId).order(QStringLiteral("priority"), false, false);
    return query;
}

// Takes the state to store, not the current one; toggleZone does the inversion.
PostgrestQuery toggleQuery(SupabaseClient* client, const QString& id, bool active) {
    PostgrestQuery query = client->from(QStringLiteral("delivery_zones"))
                               .update(QJsonObject{
                                   {QStringLiteral("is_active"), active},
                                   {QStringLiteral("updated_at"),
                                    QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))},
                               });
    // The id comes back, so a zone this session may not change is told apart from a change made.
    query.eq(QStringLiteral("id"), id).select(QStringLiteral("id"));
    return query;
}

PostgrestQuery deleteQuery(SupabaseClient* client, const QString& id) {
    PostgrestQuery query = client->from(QStringLiteral("delivery_zones")).remove();
    // Without the returned id, a delete that matched nothing would look like a success to
    // noRowError.
    query.eq(QStringLiteral("id"), id).select(QStringLiteral("id"));
    return query;
}

PostgrestQuery insertQuery(SupabaseClient* client, const QJsonArray& rows) {
    return client->from(QStringLiteral("delivery_zones")).insert(rows);
}

// An empty array means the filter matched no row the session may change. Any answer that is not an
// array is treated the same way.
QString noRowError(const QJsonValue& answer) {
    return answer.isArray() && !answer.toArray().isEmpty() ? QString() : QStringLiteral("зона не найдена");
}

// The warehouse id is taken by value because the coroutine outlives the call that starts it, and a
// reference could dangle after the first suspension. A failure is only logged; the caller sees ok
// as false.
QCoro::Task<ZonesLoad> fetchZones(SupabaseClient* client, QString warehouseId) {
    ZonesLoad result;
    try {
        result.rows = (co_await loadQuery(client, warehouseId).execute()).toArray();
        result.ok = true;
    } catch (const std::exception& e) {
        qCDebug(lcZones).noquote() << QStringLiteral("Error loading zones: ") + errorText(e);
    }
    co_return result;
}

// The query is held by value, so it stays alive while the request is out. expectRow is false for
// inserts, whose query does not ask for rows back, so an empty answer there is no error.
QCoro::Task<WriteResult> sendWrite(PostgrestQuery query, bool expectRow) {
    WriteResult result;
    try {
        const QJsonValue answer = co_await query.execute();
        if (expectRow) result.error = noRowError(answer);
    } catch (const std::exception& e) {
        result.error = errorText(e);
        // Has to be taken inside the handler, while the exception is still the current one.
        result.failure = std::current_exception();
    }
    co_return result;
}

QString fieldMessage(const NumberReading& reading, NumberKind kind) {
    return numberError(reading, kind);
}

// The columns that every kind of zone shares; callers add the fees, times and geometry of their
// own kind.
QJsonObject baseRow(const QString& warehouse, const QString& company, const char* type, const QString& name) {
    return QJsonObject{
        {QStringLiteral("warehouse_id"), warehouse},
        {QStringLiteral("company_id"), company},
        {QStringLiteral("zone_type"), QString::fromLatin1(type)},
        {QStringLiteral("name"), name},
    };
}

}  // namespace

// The list is built once and returned by reference, so iterators from separate calls belong to the
// same list, which the search in addCityZones relies on.
const QList<ZoneCity>& zoneCities() {
    static const QList<ZoneCity> cities = {
        {"bishkek", QStringLiteral("Бишкек"), 42.8746, 74.5698},
        {"osh", QStringLiteral("Ош"), 40.5333, 72.8},
        {"jalal_abad", QStringLiteral("Джалал-Абад"), 40.9333, 73.0},
        {"karakol", QStringLiteral("Каракол"), 42.4903, 78.3936},
        {"tokmok", QStringLiteral("Токмок"), 42.7667, 75.3},
        {"balykchy", QStringLiteral("Балыкчы"), 42.46, 76.19},
        {"kara_balta", QStringLiteral("Кара-Балта"), 42.8167, 73.85},
        {"uzgen", QStringLiteral("Узген"), 40.77, 73.3},
        {"naryn", QStringLiteral("Нарын"), 41.43, 76.0},
        {"talas", QStringLiteral("Талас"), 42.52, 72.24},
        {"batken", QStringLiteral("Баткен"), 40.06, 70.82},
        {"cholpon_ata", QStringLiteral("Чолпон-Ата"), 42.6531, 77.0861},
        {"kyzyl_kiya", QStringLiteral("Кызыл-Кия"), 40.26, 72.13},
        {"kant", QStringLiteral("Кант"), 42.8917, 74.8514},
    };
    return cities;
}

// Has three outcomes: empty text gives the fallback, unreadable text gives 0 with a message, and a
// number gives itself. With a fallback of 300, empty text yields 300 and no error. Callers must
// look at the error first, since the 0 of a bad field looks like a real amount.
ZoneField zoneMoneyField(const QString& text, double fallback) {
    const NumberReading reading = readNumber(text, NumberKind::money);
    if (reading.isEmpty()) return {fallback, {}};
    if (!reading.ok()) return {0.0, fieldMessage(reading, NumberKind::money)};
    return {reading.value, {}};
}

// Follows the same rules as zoneMoneyField but reads a quantity. The value stays a double, and
// callers cast it when they fill the row.
ZoneField zoneMinutesField(const QString& text, int fallback) {
    const NumberReading reading = readNumber(text, NumberKind::quantity);
    if (reading.isEmpty()) return {double(fallback), {}};
    if (!reading.ok()) return {0.0, fieldMessage(reading, NumberKind::quantity)};
    return {reading.value, {}};
}

DeliveryZonesScreenController::DeliveryZonesScreenController(QObject* parent) : ScreenController(parent) {}

DeliveryZonesScreenController::~DeliveryZonesScreenController() = default;

void DeliveryZonesScreenController::attached(vx::ProviderContainer*) {
    reload();
}

// The add methods dereference the warehouse and the company without further checks, so each must
// pass this test first.
bool DeliveryZonesScreenController::canAdd() const {
    if (!m_container) return false;
    const std::optional<QString> warehouse = m_container->read(selectedWarehouseIdProvider);
    const std::optional<Company> company = m_container->read(currentCompanyProvider);
    return warehouse && !warehouse->isEmpty() && company && !company->id().isEmpty();
}

// Only the names are given out; addCityZones finds the city again by the same name.
QVariantList DeliveryZonesScreenController::cities() const {
    QVariantList out;
    for (const ZoneCity& c : zoneCities()) out << QVariantMap{{QStringLiteral("name"), c.name}};
    return out;
}

QString DeliveryZonesScreenController::zoneTileTemplate() const {
    return m_container ? m_container->read(appConfigProvider).zoneTileTemplate : QString();
}

// Starts a read and returns at once; the tiles on show stay until the answer arrives. Without a
// selected warehouse it clears the list and still emits loadEnded, so a waiting caller is
// released.
void DeliveryZonesScreenController::reload() {
    if (!m_container) return;
    const std::optional<QString> warehouse = m_container->read(selectedWarehouseIdProvider);
    if (!warehouse || warehouse->isEmpty()) {
        // Nothing to ask for: the empty state.
        m_loading = false;
        m_rows = {};
        m_tiles.clear();
        m_activeCount = 0;
        emit changed();
        emit loadEnded();
        return;
    }
    // The number travels with the request and lets loaded tell which answer is newer.
    const quint64 number = ++m_loadsStarted;
    if (!m_loading) {
        m_loading = true;
        emit changed();
    }
    tasks().run(fetchZones(m_container->read(supabaseClientProvider), *warehouse),
                [this, number](const ZonesLoad& result) { loaded(number, result.rows, result.ok); });
}

// Say reads 1 and 2 are both out. If 2 answers first, it is shown and 1 is then dropped. If 1
// answers first, it is shown too, but loading stays on until 2 arrives.
void DeliveryZonesScreenController::loaded(quint64 number, const QJsonArray& rows, bool ok) {
    // Reloads overlap after quick writes; an answer older than the one shown is dropped.
    if (number < m_loadApplied) {
        emit loadEnded();
        return;
    }
    if (number == m_loadsStarted) m_loading = false;
    // A failed read leaves the tiles, the count and m_loadApplied as they were, so the user keeps
    // the last good list.
    if (ok) {
        m_loadApplied = number;
        m_rows = rows;
        m_tiles.clear();
        m_activeCount = 0;
        for (const QJsonValue& v : rows) {
            const QJsonObject zone = v.toObject();
            m_tiles << zoneTile(zone);
            if (zoneIsActive(zone)) ++m_activeCount;
        }
    }
    emit changed();
    emit loadEnded();
}

// An empty object means that no loaded row has this id, and callers take it as a reason to do
// nothing.
QJsonObject DeliveryZonesScreenController::rowById(const QString& id) const {
    for (const QJsonValue& v : m_rows)
        if (v.toObject().value(QLatin1String("id")).toString() == id) return v.toObject();
    return {};
}

// The common end of every write. m_busy is cleared before any signal goes out, so a handler may
// start the next write straight away. After a failure the list is not read again, and the message
// is the only change on screen.
void DeliveryZonesScreenController::written(const QString& error, const QString& doneMessage) {
    m_busy = false;
    emit changed();
    if (!error.isEmpty()) {
        showErrorSnackBar(m_container, QStringLiteral("Ошибка: ") + error);
        emit writeEnded(false);
        return;
    }
    reload();
    if (!doneMessage.isEmpty()) showInfoSnackBarAlways(m_container, doneMessage);
    emit writeEnded(true);
}

// The new state is the opposite of the row as last loaded, not as the database holds it now. The
// tile changes only once the reload that follows the write has answered.
void DeliveryZonesScreenController::toggleZone(const QString& id) {
    if (!m_container || m_busy) return;
    const QJsonObject zone = rowById(id);
    if (zone.isEmpty()) return;
    // Set before the request starts, so a second tap is refused while the first is still under
    // way.
    m_busy = true;
    emit changed();
    tasks().run(sendWrite(toggleQuery(m_container->read(supabaseClientProvider), id, !zoneIsActive(zone)), true),
                [this](const WriteResult& r) {
                    if (r.failure) reportPlatformError(r.failure);
                    written(r.error, {});
                });
}

void DeliveryZonesScreenController::deleteZone(const QString& id) {
    // An id that is no longer in the loaded list sends nothing.
    if (!m_container || m_busy || rowById(id).isEmpty()) return;
    m_busy = true;
    emit changed();
    tasks().run(sendWrite(deleteQuery(m_container->read(supabaseClientProvider), id), true),
                [this](const WriteResult& r) {
                    if (r.failure) reportPlatformError(r.failure);
                    written(r.error, QStringLiteral("Зона удалена"));
                });
}

// Only the message is used here, so the fallback does not matter. An empty field has no error,
// because saving replaces it with a default.
QString DeliveryZonesScreenController::moneyError(const QString& text) const {
    return zoneMoneyField(text, 0).error;
}

QString DeliveryZonesScreenController::minutesError(const QString& text) const {
    return zoneMinutesField(text, 0).error;
}

// True means that the request was sent, not that the rows were stored; the outcome comes later
// with writeEnded. All rows go in one request, and false means that nothing was sent.
bool DeliveryZonesScreenController::insert(const QJsonArray& rows) {
    if (!m_container || m_busy || !canAdd() || rows.isEmpty()) return false;
    m_busy = true;
    emit changed();
    tasks().run(sendWrite(insertQuery(m_container->read(supabaseClientProvider), rows), false),
                [this](const WriteResult& r) {
                    if (r.failure) reportPlatformError(r.failure);
                    written(r.error, {});
                });
    return true;
}

// An empty fee, "500" as the minimum and empty minutes give a row with 300, 500 and 1440.
bool DeliveryZonesScreenController::addCountryZone(const QString& feeText, const QString& minText,
                                                   const QString& minutesText) {
    const ZoneField fee = zoneMoneyField(feeText, kCountryFee);
    const ZoneField min = zoneMoneyField(minText, kCountryMinOrder);
    const ZoneField minutes = zoneMinutesField(minutesText, kCountryMinutes);
    // canAdd has to be part of this test, since the lines below dereference the warehouse and the
    // company.
    if (!fee.error.isEmpty() || !min.error.isEmpty() || !minutes.error.isEmpty() || !canAdd()) return false;
    QJsonObject row = baseRow(*m_container->read(selectedWarehouseIdProvider),
                              m_container->read(currentCompanyProvider)->id(), "country",
                              QStringLiteral("Вся Кыргызская Республика 🇰🇬"));
    row.insert(QStringLiteral("geo_name"), QStringLiteral("KG"));
    row.insert(QStringLiteral("delivery_fee"), fee.value);
    row.insert(QStringLiteral("min_order_amount"), min.value);
    row.insert(QStringLiteral("estimated_minutes"), qint64(minutes.value));
    return insert(QJsonArray{row});
}

// Makes one row for each recognised city, all with the same amounts and minutes. Empty amounts
// become 0 and empty minutes become 90.
bool DeliveryZonesScreenController::addCityZones(const QStringList& cityNames, const QString& feeText,
                                                 const QString& freeText, const QString& minText,
                                                 const QString& minutesText) {
    const ZoneField fee = zoneMoneyField(feeText, 0);
    const ZoneField free = zoneMoneyField(freeText, 0);
    const ZoneField min = zoneMoneyField(minText, 0);
    const ZoneField minutes = zoneMinutesField(minutesText, kCityMinutes);
    if (!fee.error.isEmpty() || !free.error.isEmpty() || !min.error.isEmpty() || !minutes.error.isEmpty() ||
        !canAdd())
        return false;
    const QString warehouse = *m_container->read(selectedWarehouseIdProvider);
    const QString company = m_container->read(currentCompanyProvider)->id();
    QJsonArray rows;
    for (const QString& name : cityNames) {
        const auto city = std::find_if(zoneCities().begin(), zoneCities().end(),
                                       [&](const ZoneCity& c) { return c.name == name; });
        // A name that is not in zoneCities is skipped without stopping the others. If none is
        // known, insert receives an empty array and returns false.
        if (city == zoneCities().end()) continue;
        QJsonObject row = baseRow(warehouse, company, "city", QStringLiteral("г. ") + city->name);
        row.insert(QStringLiteral("geo_name"), city->name);
        row.insert(QStringLiteral("center_lat"), city->lat);
        row.insert(QStringLiteral("center_lng"), city->lng);
        row.insert(QStringLiteral("delivery_fee"), fee.value);
        row.insert(QStringLiteral("free_delivery_from"), free.value);
        row.insert(QStringLiteral("min_order_amount"), min.value);
        // The reading is a double; the cast puts a whole number into the row.
        row.insert(QStringLiteral("estimated_minutes"), qint64(minutes.value));
        rows.append(row);
    }
    return insert(rows);
}

// There is one editor at a time, owned by this controller through its parent. The previous one
// goes through deleteLater, so it is destroyed from the event loop and not in the middle of a call
// that may still be using it. Each new editor loads the served areas afresh.
ZonePolygonEditorController* DeliveryZonesScreenController::newPolygonEditor() {
    if (!m_container) return nullptr;
    if (m_editor) m_editor->deleteLater();
    m_editor = new ZonePolygonEditorController(m_container, this);
    return m_editor;
}

bool DeliveryZonesScreenController::savePolygonZone(ZonePolygonEditorController* editor, const QString& name,
                                                    const QString& feeText, const QString& freeText,
                                                    const QString& minText, const QString& minutesText) {
    // canSave covers three things at once: the areas have loaded, every point lies in one of them,
    // and there are at least three points. The call to first() below depends on the last of these.
    if (!editor || !editor->canSave()) return false;
    const ZoneField fee = zoneMoneyField(feeText, 0);
    const ZoneField free = zoneMoneyField(freeText, 0);
    const ZoneField min = zoneMoneyField(minText, 0);
    const ZoneField minutes = zoneMinutesField(minutesText, kPolygonMinutes);
    if (!fee.error.isEmpty() || !free.error.isEmpty() || !min.error.isEmpty() || !minutes.error.isEmpty() ||
        !canAdd())
        return false;
    const GeoPoint first = editor->points().first();
    QJsonObject row = baseRow(*m_container->read(selectedWarehouseIdProvider),
                              m_container->read(currentCompanyProvider)->id(), "polygon", name);
    // The zone's centre is simply the first point drawn, not a computed middle of the polygon.
    row.insert(QStringLiteral("center_lat"), first.lat);
    row.insert(QStringLiteral("center_lng"), first.lng);
    row.insert(QStringLiteral("polygon_points"), editor->polygonPoints());
    row.insert(QStringLiteral("delivery_fee"), fee.value);
    row.insert(QStringLiteral("free_delivery_from"), free.value);
    row.insert(QStringLiteral("min_order_amount"), min.value);
    row.insert(QStringLiteral("estimated_minutes"), qint64(minutes.value));
    // The editor and its points are left untouched, so the drawing is still there if the write
    // fails.
    return insert(QJsonArray{row});
}

}  // namespace velkaro::delivery
