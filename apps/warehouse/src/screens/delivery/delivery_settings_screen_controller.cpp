/*
 * Loads, edits and saves a warehouse's delivery settings together with its address and place on
 * the map. load() starts two independent tasks, one for the settings and warehouse rows and one
 * for the zone overlays, and a serial number lets their callbacks ignore answers to an older load.
 * A place picked by tap or geolocation goes through setLocation() and then lookUp(), which asks
 * the geocoding service for a short address. save() takes a snapshot of the fields and
 * saveSettings() writes the settings row first and the warehouse second. Flags such as m_loading
 * and m_locating are lowered at the end of these chains, so every path has to reach its closing
 * call.
 */
#include "screens/delivery/delivery_settings_screen_controller.h"

#include "common/error_text.h"
#include "config/app_config.h"
#include "data/backend/supabase.h"
#include "providers/auth_provider.h"
#include "providers/warehouse_repository_provider.h"
#include "screens/delivery/zones_geometry.h"
#include "screens/delivery/zones_polygon_editor.h"
#include "services/geocoding.h"
#include "utils/snack_bar.h"

#include <qcoronetworkreply.h>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QNetworkReply>

#include <cmath>
#include <exception>
#include <tuple>

namespace velkaro::delivery {

// A row left empty means either that none exists or that it was not read; failed tells the two
// apart. The settings are read first, so they may be present even when failed is set.
struct SettingsLoad {
    std::optional<QJsonObject> settings;
    std::optional<QJsonObject> warehouse;
    bool failed = false;
};

namespace {

Q_LOGGING_CATEGORY(lcDeliverySettings, "velkaro.delivery.settings")

const QString kSettingsTable = QStringLiteral("delivery_settings");

struct Lookup {
    std::optional<QString> address;  // the short address; none or empty: nothing found
    QString error;
};

// The parts are filled as the steps succeed, so a result can carry both a valid id and an error.
struct SaveResult {
    std::optional<QString> id;  // the settings row, also when a later step failed
    bool warehouseWritten = false;
    QString error;  // empty: done
};

// Gives both coordinates or none: a row with a latitude but a null longitude counts as having no
// place, so a pair is never mixed from two sources.
std::optional<std::pair<double, double>> coordinatesOf(const QJsonObject& row) {
    const QJsonValue lat = row.value(QLatin1String("latitude"));
    const QJsonValue lon = row.value(QLatin1String("longitude"));
    if (!lat.isDouble() || !lon.isDouble() || !std::isfinite(lat.toDouble()) || !std::isfinite(lon.toDouble()))
        return std::nullopt;
    return std::pair{lat.toDouble(), lon.toDouble()};
}

// Kept out of the coroutines: this compiler cannot place a string literal's array in a coroutine frame.
PostgrestQuery settingsQuery(SupabaseClient* client, const QString& warehouseId) {
    // A warehouse that has no settings yet is an ordinary case: maybeSingle() lets the answer be
    // empty instead of an error.
    PostgrestQuery query = client->from(kSettingsTable).select();
    query.eq(QStringLiteral("warehouse_id"), warehouseId).maybeSingle();
    return query;
}

PostgrestQuery warehouseQuery(SupabaseClient* client, const QString& warehouseId) {
    PostgrestQuery query = client->from(QStringLiteral("warehouses")).select(QStringLiteral("address, latitude, longitude"));
    query.eq(QStringLiteral("id"), warehouseId).maybeSingle();
    return query;
}

PostgrestQuery upsertQuery(SupabaseClient* client, const QJsonObject& row) {
    // The conflict column makes a second insert for the same warehouse change its existing row.
    // The answer is a single object, from which saveSettings() takes the id.
    PostgrestQuery query = client->from(kSettingsTable).upsert(row, {.onConflict = QStringLiteral("warehouse_id")});
    query.select(QStringLiteral("id")).single();
    return query;
}

PostgrestQuery updateQuery(SupabaseClient* client, const QString& id, const QJsonObject& row) {
    PostgrestQuery query = client->from(kSettingsTable).update(row);
    // The id comes back, so a row deleted meanwhile is told apart from a change made.
    query.eq(QStringLiteral("id"), id).select(QStringLiteral("id"));
    return query;
}

// The row's warehouse; throws without a local store to write it in.
QString warehouseOf(const QJsonObject& settings, const WarehouseRepository* warehouses) {
    // Called inside the try of saveSettings(), after the settings row is written, so a missing
    // store becomes an error text while the settings stay saved.
    if (!warehouses) throw std::runtime_error("no local database");
    return settings.value(QLatin1String("warehouse_id")).toString();
}

QCoro::Task<SettingsLoad> fetchSettings(SupabaseClient* client, QString warehouseId) {
    SettingsLoad result;
    try {
        // The rows are read one after the other; if the first request fails, the second is not
        // sent.
        const QJsonValue settings = co_await settingsQuery(client, warehouseId).execute();
        if (settings.isObject()) result.settings = settings.toObject();
        const QJsonValue warehouse = co_await warehouseQuery(client, warehouseId).execute();
        if (warehouse.isObject()) result.warehouse = warehouse.toObject();
    } catch (const std::exception& e) {
        // What was read before the failure stays; the rest keeps its defaults.
        qCDebug(lcDeliverySettings).noquote() << QStringLiteral("Error loading delivery settings: ") + errorText(e);
        result.failed = true;
    }
    co_return result;
}

// The coroutine holds its own share of the network manager, which keeps the manager alive until
// the reply is done.
QCoro::Task<Lookup> reverseLookup(std::shared_ptr<QNetworkAccessManager> network, QUrl url) {
    Lookup result;
    QNetworkReply* reply = network->get(geocoding::request(url));
    // The reply is released on every way out, through deleteLater() because the coroutine may
    // resume from within one of the reply's own signals.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply,
                                                                          [](QNetworkReply* r) { r->deleteLater(); });
    co_await reply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        // The status is 0 when no HTTP answer came, and then the network's own text is used; a 404
        // gives "HTTP 404".
        result.error = status > 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
        co_return result;
    }
    const auto parsed = geocoding::parseReverse(reply->readAll());
    if (!parsed)
        result.error = QStringLiteral("the answer is not a place");
    else
        result.address = *parsed;
    co_return result;
}

// Updates the row when its id is known, otherwise inserts or updates by warehouse, and writes the
// warehouse's address last. The arguments are copies, so edits made on the screen meanwhile do not
// reach this save.
QCoro::Task<SaveResult> saveSettings(SupabaseClient* client, std::shared_ptr<WarehouseRepository> warehouses,
                                     std::optional<QString> id, QJsonObject settings, bool writeWarehouse,
                                     QString address, double latitude, double longitude) {
    SaveResult result;
    // Set before any request, so the caller keeps the known id even if the first step throws.
    result.id = id;
    try {
        if (id) {
            const QJsonValue answer = co_await updateQuery(client, *id, settings).execute();
            // Deleted meanwhile: made again, so the save does not report a change that went nowhere.
            if (!answer.isArray() || answer.toArray().isEmpty()) id.reset();
        }
        // Reached without an id from the start, or after the update above found no row and cleared
        // it.
        if (!id) {
            const QJsonValue row = co_await upsertQuery(client, settings).execute();
            result.id = row.toObject().value(QLatin1String("id")).toString();
        }
        if (writeWarehouse) {
            const QString warehouseId = warehouseOf(settings, warehouses.get());
            co_await warehouses->updateAddress(warehouseId, address, latitude, longitude);
            // Set only after the write has returned; the caller relies on it before passing the
            // new address on.
            result.warehouseWritten = true;
        }
    } catch (const std::exception& e) {
        result.error = errorText(e);
    }
    co_return result;
}

// The Access case gets its own message in detectLocation() and does not come here; what is not
// named falls to the general text.
QString positionErrorText(location::PositionError error) {
    switch (error) {
        case location::PositionError::Closed:
            return QStringLiteral("служба геолокации выключена");
        case location::PositionError::Timeout:
            return QStringLiteral("не удалось определить положение вовремя");
        default:
            return QStringLiteral("источник геолокации недоступен");
    }
}

}  // namespace

DeliverySettingsScreenController::DeliverySettingsScreenController(QObject* parent) : ScreenController(parent) {}

DeliverySettingsScreenController::~DeliverySettingsScreenController() = default;

void DeliverySettingsScreenController::attached(vx::ProviderContainer* container) {
    const AppConfig config = container->read(appConfigProvider);
    m_tileUrl = config.tileUrl;
    // A base address that was set before attaching is kept; the configured one only fills an empty
    // value.
    if (m_geoBase.isEmpty()) m_geoBase = config.geocodingUrl;
    load();
}

void DeliverySettingsScreenController::setWarehouseId(const QString& id) {
    if (id == m_warehouseId) return;
    m_warehouseId = id;
    emit changed();
    // Before attaching, the id is only remembered and attached() does the loading; afterwards each
    // new id starts a load at once.
    if (m_container) load();
}

// Signals only a real change, so setting a flag to the value it has does not make the view read
// everything again.
void DeliverySettingsScreenController::setFlag(bool& flag, bool value) {
    if (flag == value) return;
    flag = value;
    emit changed();
}

void DeliverySettingsScreenController::load() {
    // Raised even when no warehouse is set, so answers still on their way for the previous one are
    // ignored.
    const quint64 number = ++m_loadSerial;
    m_loading = true;
    m_zonesLoading = true;
    // The old id may belong to another warehouse's row. Until a new one arrives, saveSettings()
    // finds the row by warehouse_id instead.
    m_settingsId.reset();
    emit changed();
    // No warehouse: nothing is read, and "Сохранить" stays off.
    if (m_warehouseId.isEmpty()) {
        m_zonesLoading = false;
        finishLoading(number);
        return;
    }
    SupabaseClient* client = m_container->read(supabaseClientProvider);
    tasks().run(fetchSettings(client, m_warehouseId),
                [this, number](const SettingsLoad& result) { loaded(number, result); });
    // The zones do not depend on the warehouse's rows and have their own loading flag, so neither
    // task waits for the other. A failure is only logged and leaves the overlays as they were.
    tasks().run(fetchEcosystemAreas(client), [this, number](const AreasLoad& result) {
        if (number != m_loadSerial) return;
        if (result.error.isEmpty())
            m_overlays = ecosystemAreaOverlays(ecosystemAreas(result.rows));
        else
            qCWarning(lcDeliverySettings).noquote()
                << QStringLiteral("Error loading ecosystem zones in settings: ") + result.error;
        m_zonesLoading = false;
        emit changed();
    });
}

void DeliverySettingsScreenController::loaded(quint64 number, const SettingsLoad& result) {
    // An answer to an older load must not fill the fields or end the loading state of the current
    // one.
    if (number != m_loadSerial) return;
    if (const auto& s = result.settings) {
        const QJsonValue id = s->value(QLatin1String("id"));
        if (id.isString()) m_settingsId = id.toString();
        m_active = s->value(QLatin1String("is_active")).toBool(false);
        m_description = s->value(QLatin1String("description")).toString();
        const QJsonValue radius = s->value(QLatin1String("delivery_radius_km"));
        // A missing, null or non-numeric radius falls back to the default.
        m_radiusKm = radius.isDouble() ? radius.toDouble() : kDefaultRadiusKm;
        // Taken first so that the warehouse row below can replace it. With 55.75, 37.61 here and
        // 55.80, 37.50 there, the second pair is shown; if the warehouse has no longitude, the
        // first pair stays.
        if (const auto at = coordinatesOf(*s)) std::tie(m_lat, m_lon) = *at;
        emit descriptionChanged();
    }
    if (const auto& w = result.warehouse) {
        m_address = w->value(QLatin1String("address")).toString();
        // The warehouse's own place wins over the settings row's.
        if (const auto at = coordinatesOf(*w)) std::tie(m_lat, m_lon) = *at;
        emit addressChanged();
    }
    emit changed();
    // A blank address is filled from the place (the warehouse's, the row's or the default one).
    if (!result.failed && m_address.trimmed().isEmpty()) {
        // The loading state lasts until the lookup ends; the number goes along because another
        // load may have started by then.
        lookUp(m_lat, m_lon, [this, number] { finishLoading(number); });
        return;
    }
    finishLoading(number);
}

void DeliverySettingsScreenController::finishLoading(quint64 number) {
    if (number != m_loadSerial) return;
    m_loading = false;
    emit changed();
    // A user who has already moved the map or picked a place is not pulled back to the loaded one.
    if (!m_mapMoved) emit moveCamera(m_lat, m_lon, kLoadedZoom);
    emit loadEnded();
}

// Asks for the address of a place and runs `then` once the question has ended, whether or not its
// answer was used.
void DeliverySettingsScreenController::lookUp(double latitude, double longitude, std::function<void()> then) {
    const quint64 serial = ++m_lookupSerial;
    const quint64 edits = m_addressEdits;
    // Both counters are copied when the question is asked. After two quick taps with serials 4 and
    // 5, the answer to 4 no longer matches; typing in between changes the edit count and makes the
    // answer to 5 unusable too.
    auto applied = [this, serial, edits, then](const Lookup& result) {
        if (!result.error.isEmpty())
            qCDebug(lcDeliverySettings).noquote() << QStringLiteral("Error reverse geocoding: ") + result.error;
        // Only the latest question, and only over text the user has not changed since it was asked.
        if (serial == m_lookupSerial && edits == m_addressEdits && result.address && !result.address->isEmpty() &&
            *result.address != m_address) {
            // Written directly and not through setAddress(), so a looked-up address does not count
            // as an edit by the user.
            m_address = *result.address;
            emit addressChanged();
        }
        emit lookupEnded();
        // Runs for failed and outdated answers too; without it m_loading or m_locating would stay
        // up.
        if (then) then();
    };
    if (m_geoBase.isEmpty() || !m_geoBase.isValid()) {
        // No task is started here, so the callback and `then` run before lookUp() returns.
        applied(Lookup{std::nullopt, QStringLiteral("no geocoding address is configured")});
        return;
    }
    tasks().run(reverseLookup(m_network, geocoding::reverseUrl(m_geoBase, latitude, longitude)), applied);
}

void DeliverySettingsScreenController::setActive(bool active) {
    setFlag(m_active, active);
}

QString DeliverySettingsScreenController::activeHint() const {
    return m_active ? QStringLiteral("Покупатели видят ваш магазин") : QStringLiteral("Магазин скрыт от покупателей");
}

void DeliverySettingsScreenController::setAddress(const QString& text) {
    if (text == m_address) return;
    m_address = text;
    // Tells a running lookup that the text is now the user's, so its answer will not replace it.
    ++m_addressEdits;
    emit addressChanged();
}

void DeliverySettingsScreenController::setDescription(const QString& text) {
    if (text == m_description) return;
    m_description = text;
    emit descriptionChanged();
}

QString DeliverySettingsScreenController::locationLabel() const {
    // Four decimals with a point, whatever the locale: 55.75583 is shown as 55.7558. The members
    // keep their full precision for saving.
    return QStringLiteral("Склад: ") + QString::number(m_lat, 'f', 4) + QStringLiteral(", ") +
           QString::number(m_lon, 'f', 4);
}

// Besides moving the place, this raises m_editing, which makes the next save write the warehouse
// row even when the address is blank.
void DeliverySettingsScreenController::setLocation(double latitude, double longitude, bool picked) {
    m_lat = latitude;
    m_lon = longitude;
    if (picked) m_picked = std::pair{latitude, longitude};
    m_editing = true;
    emit changed();
}

void DeliverySettingsScreenController::startEditing() {
    setFlag(m_editing, true);
}

void DeliverySettingsScreenController::mapTapped(double latitude, double longitude) {
    // A tap during loading is ignored, since loaded() may still put the stored coordinates in its
    // place.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || m_loading) return;
    m_mapMoved = true;
    setLocation(latitude, longitude, true);
    lookUp(latitude, longitude);
}

void DeliverySettingsScreenController::mapMoved() {
    m_mapMoved = true;
}

void DeliverySettingsScreenController::detectLocation() {
    // One request at a time; m_locating stays up until finishLocating(), which the success and
    // failure paths both end in.
    if (m_locating || !m_container) return;
    setFlag(m_locating, true);
    location::PositionEvents events;
    events.found = [this](double latitude, double longitude) { positionFound(latitude, longitude); };
    events.failed = [this](location::PositionError error, const QString&) {
        // Refused by the system: the user has to allow it there.
        if (error == location::PositionError::Access)
            locationFailed(QStringLiteral("Доступ к геолокации запрещён"));
        else
            locationFailed(QStringLiteral("Ошибка: ") + positionErrorText(error));
    };
    // A request that could not be started is closed right here, so the button does not stay busy.
    if (!m_position.request(kPositionTimeLimitMs, std::move(events)))
        locationFailed(QStringLiteral("Ошибка: служба геолокации недоступна"));
}

void DeliverySettingsScreenController::positionFound(double latitude, double longitude) {
    if (!std::isfinite(latitude) || !std::isfinite(longitude)) {
        locationFailed(QStringLiteral("Ошибка: положение не определено"));
        return;
    }
    // Set before the camera moves, so a load that ends later does not move it back to the stored
    // place.
    m_mapMoved = true;
    setLocation(latitude, longitude, true);
    emit moveCamera(latitude, longitude, kLocatedZoom);
    showInfoSnackBarAlways(m_container, QStringLiteral("Геолокация определена"));
    // The message about the found place is already shown, but the busy state lasts until the
    // address lookup ends.
    lookUp(latitude, longitude, [this] { finishLocating(); });
}

void DeliverySettingsScreenController::locationFailed(const QString& message) {
    showErrorSnackBar(m_container, message);
    finishLocating();
}

void DeliverySettingsScreenController::finishLocating() {
    setFlag(m_locating, false);
}

void DeliverySettingsScreenController::save() {
    if (!canSave() || !m_container) return;
    setFlag(m_saving, true);
    // Built now from the current fields; what the user changes while the request runs is left for
    // the next save.
    const QJsonObject settings{
        {QStringLiteral("warehouse_id"), m_warehouseId},
        {QStringLiteral("is_active"), m_active},
        {QStringLiteral("delivery_radius_km"), m_radiusKm},
        {QStringLiteral("latitude"), m_lat},
        {QStringLiteral("longitude"), m_lon},
        {QStringLiteral("description"), m_description},
        {QStringLiteral("use_trivo_couriers"), true},
    };
    // An address of only spaces on a place nobody edited gives false, and then only the settings
    // row is written. Once editing has begun, the address is written even when empty.
    const bool writeWarehouse = m_editing || !m_address.trimmed().isEmpty();
    // Named copies, not a structured binding: the lambda below captures them.
    const auto picked = m_picked.value_or(std::pair{m_lat, m_lon});
    const auto lat = picked.first, lon = picked.second;
    const QString warehouseId = m_warehouseId, address = m_address;
    std::shared_ptr<WarehouseRepository> warehouses;
    if (writeWarehouse) {
        // Without a repository the pointer stays null and the save still goes on: the settings are
        // written, then warehouseOf() throws and the user sees its error.
        try {
            warehouses = m_container->read(warehouseRepositoryProvider);
        } catch (const std::exception& e) {
            qCWarning(lcDeliverySettings).noquote() << "no warehouse repository:" << errorText(e);
        }
    }
    // Compared when the save returns: any load started since then has raised the serial, and the
    // returned id is not taken.
    const quint64 loadNumber = m_loadSerial;
    tasks().run(saveSettings(m_container->read(supabaseClientProvider), warehouses, m_settingsId, settings,
                             writeWarehouse, address, lat, lon),
                [this, warehouseId, address, lat, lon, loadNumber](const SaveResult& result) {
                    // A warehouse changed meanwhile keeps its own row's id.
                    if (loadNumber == m_loadSerial && result.id && !result.id->isEmpty()) m_settingsId = result.id;
                    if (result.warehouseWritten) {
                        // The values passed on are the captured ones that were written, not the
                        // fields, which may have changed since.
                        m_container->notifier(authProvider)->updateWarehouseAddress(warehouseId, address, lat, lon);
                        m_editing = false;
                    }
                    if (result.error.isEmpty()) {
                        SnackBarOptions longer;
                        longer.duration = std::chrono::seconds(4);
                        showInfoSnackBarAlways(m_container, QStringLiteral("Настройки сохранены"), longer);
                    } else {
                        showErrorSnackBar(m_container, QStringLiteral("Ошибка: ") + result.error);
                    }
                    // Lowered after success and failure alike, so that saving can be tried again.
                    m_saving = false;
                    emit changed();
                    emit saveEnded(result.error.isEmpty());
                });
}

}  // namespace velkaro::delivery
