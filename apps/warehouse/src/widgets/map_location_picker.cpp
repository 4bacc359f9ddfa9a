/*
 * Turns three ways of marking a point (a map tap, a chosen search hit, the device's position) into
 * one path: setPoint() stores it, reverseGeocode() restarts a pause timer, and sendLookup() asks
 * for the address and emits locationSelected. Address search runs beside it with its own timer and
 * fills m_results, from which a hit joins the same path. Each request takes a new serial number,
 * and a reply whose serial is no longer the latest is dropped. The QML properties must be set
 * before componentComplete(), which reads the starting point and fills in service addresses left
 * empty.
 */
#include "widgets/map_location_picker.h"

#include "app/error_hooks.h"
#include "app/provider_scope.h"
#include "config/app_config.h"
#include "utils/snack_bar.h"

#include <QLoggingCategory>
#include <QNetworkReply>

namespace velkaro {

namespace {
Q_LOGGING_CATEGORY(lcPicker, "velkaro.map.picker")

constexpr int pickZoom = 17;
constexpr int positionTimeLimitMs = 10000;

// A null or invalid variant fails even where a conversion would yield 0, so an unset coordinate is
// not taken for the equator. A numeric string such as "42.87" passes.
bool isNumber(const QVariant& v) {
    bool ok = false;
    v.toDouble(&ok);
    return v.isValid() && !v.isNull() && ok;
}
}  // namespace

MapLocationPicker::MapLocationPicker(QObject* parent) : QObject(parent) {
    // Starting a running single-shot timer begins its interval again, so a burst of marks or
    // keystrokes leads to one request, counted from the last of them.
    m_lookupTimer.setSingleShot(true);
    m_lookupTimer.setInterval(lookupPauseMs);
    connect(&m_lookupTimer, &QTimer::timeout, this, &MapLocationPicker::sendLookup);
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(searchPauseMs);
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { searchAddress(m_pendingQuery); });
}

MapLocationPicker::~MapLocationPicker() {
    // Replies still on their way die with the network manager and report nothing; so does a position.
}

void MapLocationPicker::componentComplete() {
    // One coordinate alone is ignored, and the initial address with it; the city centre then stays
    // as the position and hasPoint stays false.
    if (isNumber(m_initialLatitude) && isNumber(m_initialLongitude)) {
        m_lat = m_initialLatitude.toDouble();
        m_lon = m_initialLongitude.toDouble();
        // m_startedWithPoint is set only here, while later marks set m_hasPoint alone. A picker
        // opened on the city centre therefore keeps an initialZoom() of 13 after the user marks a
        // point; one opened on a point gives 16.
        m_hasPoint = m_startedWithPoint = true;
        const QString address = m_initialAddress.toString();
        // A null address leaves m_address without a value, which is distinct from holding an empty
        // string.
        if (m_initialAddress.isValid() && !m_initialAddress.isNull()) m_address = address;
        emit pointChanged();
        emit addressChanged();
    }
    // The map opens on the point, else on the city centre; every view object exists by now.
    emit moveCamera(m_lat, m_lon, initialZoom());
    // A picker outside any scope (tests) reads the configuration directly.
    vx::ProviderContainer* container = ProviderScope::containerOf(this);
    const AppConfig config = container ? container->read(appConfigProvider) : AppConfig::load();
    // An address already set from QML wins over the configuration. The setter emits configChanged,
    // which makes mapConfigured be read again.
    if (m_tileBase.isEmpty()) setTileBaseUrl(config.tileUrl);
    if (m_geoBase.isEmpty()) setGeocodingBaseUrl(config.geocodingUrl);
}

void MapLocationPicker::setTileBaseUrl(const QUrl& url) {
    if (url == m_tileBase) return;
    m_tileBase = url;
    emit configChanged();
}

void MapLocationPicker::setGeocodingBaseUrl(const QUrl& url) {
    if (url == m_geoBase) return;
    m_geoBase = url;
    emit configChanged();
}

// Rows keep the order of m_results, so a row's index is the one selectSearchResult() expects.
QVariantList MapLocationPicker::resultRows() const {
    QVariantList rows;
    for (const auto& r : m_results)
        rows.append(QVariantMap{{QStringLiteral("title"), geocoding::resultTitle(r.displayName)},
                                {QStringLiteral("subtitle"), geocoding::resultSubtitle(r.displayName)}});
    return rows;
}

// All four flags share flagsChanged, so the comparison spares every flag binding a needless
// reread.
void MapLocationPicker::setFlag(bool& flag, bool value) {
    if (flag == value) return;
    flag = value;
    emit flagsChanged();
}

void MapLocationPicker::setSearchText(const QString& text) {
    if (text == m_searchText) return;
    m_searchText = text;
    emit searchTextChanged();
}

// Leaves the camera alone: a tap is already in view, while the callers that jump elsewhere emit
// moveCamera themselves.
void MapLocationPicker::setPoint(double latitude, double longitude) {
    m_lat = latitude;
    m_lon = longitude;
    m_hasPoint = true;
    emit pointChanged();
}

void MapLocationPicker::onSearchChanged(const QString& text) {
    setSearchText(text);
    // Stopped before the length is checked, so a query shortened to one character cannot send the
    // longer one that was waiting.
    m_searchTimer.stop();
    const QString query = text.trimmed();
    // Counted after trimming: " a " is too short and clears the list, while " ab " sends "ab".
    // Earlier hits stay in the list until the new answer arrives.
    if (query.size() > 1) {
        m_pendingQuery = query;
        m_searchTimer.start();
        return;
    }
    if (!m_results.isEmpty()) {
        m_results.clear();
        emit resultsChanged();
    }
    setResultsShown(false);
}

void MapLocationPicker::showResults() {
    if (!m_results.isEmpty()) setResultsShown(true);
}

void MapLocationPicker::searchAddress(const QString& query) {
    setFlag(m_searching, true);
    // With searches 1 and 2 both under way m_searchSerial is 2, so reply 1 returns early and the
    // spinner runs on until reply 2.
    const quint64 serial = ++m_searchSerial;
    QNetworkReply* reply = m_network.get(geocoding::request(geocoding::searchUrl(m_geoBase, query)));
    connect(reply, &QNetworkReply::finished, this, [this, reply, serial] {
        reply->deleteLater();
        if (serial != m_searchSerial) return;  // a newer search owns the list and the spinner
        setFlag(m_searching, false);
        // Without any HTTP answer the attribute is invalid and reads as 0, which fails the test
        // for 200 as well.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            qCDebug(lcPicker) << "search failed" << status << reply->errorString();
            return;
        }
        const auto results = geocoding::parseSearch(reply->readAll());
        // An answer that can't be parsed leaves the earlier hits in place, as a failed request
        // does.
        if (!results) return;
        m_results = *results;
        emit resultsChanged();
        if (!m_results.isEmpty()) setResultsShown(true);
    });
}

void MapLocationPicker::selectSearchResult(int index) {
    if (index < 0 || index >= m_results.size()) return;
    // Held by value, because the signals sent below may run handlers that clear or replace
    // m_results while the hit is still in use.
    const geocoding::SearchResult hit = m_results.at(index);
    setPoint(hit.latitude, hit.longitude);
    setResultsShown(false);
    // A query still waiting out its pause would otherwise bring the list back after the choice.
    m_searchTimer.stop();
    // Goes round onSearchChanged(), which would clear m_results; the hits stay ready for
    // showResults().
    setSearchText(QString());
    emit moveCamera(hit.latitude, hit.longitude, pickZoom);
    reverseGeocode();
}

void MapLocationPicker::onMapTap(double latitude, double longitude) {
    setPoint(latitude, longitude);
    setResultsShown(false);
    reverseGeocode();
}

// Restarts the pause at each mark: taps at 0 and 300 ms give one lookup at about 700 ms, for the
// second point.
void MapLocationPicker::reverseGeocode() {
    m_lookupLat = m_lat;
    m_lookupLon = m_lon;
    m_lookupTimer.start();
}

void MapLocationPicker::sendLookup() {
    setFlag(m_lookingUp, true);
    // Copied into the reply handler so that the report names the point that was asked about, even
    // if m_lat and m_lon have moved on since.
    const double lat = m_lookupLat, lon = m_lookupLon;
    const quint64 serial = ++m_lookupSerial;
    QNetworkReply* reply = m_network.get(geocoding::request(geocoding::reverseUrl(m_geoBase, lat, lon)));
    connect(reply, &QNetworkReply::finished, this, [this, reply, serial, lat, lon] {
        reply->deleteLater();
        // An answer for an older point would report a place the user has already left.
        if (serial != m_lookupSerial) return;
        setFlag(m_lookingUp, false);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The outer optional is empty when the request or the parsing failed; the inner one is
        // empty when the answer held no address.
        std::optional<std::optional<QString>> parsed;
        if (reply->error() == QNetworkReply::NoError && status == 200)
            parsed = geocoding::parseReverse(reply->readAll());
        else
            qCDebug(lcPicker) << "reverse lookup failed" << status << reply->errorString();
        // Both branches emit locationSelected, so a failed lookup still reports the coordinates,
        // with an undefined address.
        if (parsed) {
            m_address = *parsed;
            emit addressChanged();
            emit locationSelected(lat, lon, json::variant(m_address));
        } else {
            emit locationSelected(lat, lon, QVariant());
        }
    });
}

void MapLocationPicker::goToMyLocation() {
    if (m_locating) return;
    // Raised before request(), so that a callback run inside that call would still leave the flag
    // lowered. Found, failed and refused requests all end in finishLocating(); a path without it
    // would block every later call at the check above.
    setFlag(m_locating, true);
    location::PositionEvents events;
    events.found = [this](double latitude, double longitude) {
        setPoint(latitude, longitude);
        emit moveCamera(latitude, longitude, pickZoom);
        reverseGeocode();
        finishLocating();
    };
    events.failed = [this](location::PositionError error, const QString& source) {
        QString text;
        switch (error) {
            case location::PositionError::Access:
                text = QStringLiteral("Геолокация запрещена в настройках устройства");
                break;
            case location::PositionError::Closed:
                text = QStringLiteral("GPS выключен. Включите геолокацию.");
                break;
            case location::PositionError::Timeout:
                text = QStringLiteral("Не удалось получить GPS: ") + QStringLiteral("время ожидания истекло");
                break;
            // Other errors show the source's own text, cut to 60 characters to fit the message, or
            // the error's number when that text is empty.
            default: {
                QString detail = source;
                if (detail.isEmpty()) detail = QStringLiteral("ошибка источника (%1)").arg(int(error));
                text = QStringLiteral("Не удалось получить GPS: ") + detail.left(60);
            }
        }
        showLocationError(text);
        finishLocating();
    };
    if (!m_position.request(positionTimeLimitMs, std::move(events))) {
        // No location service at all on this device: the same as one switched off.
        showLocationError(QStringLiteral("GPS выключен. Включите геолокацию."));
        finishLocating();
    }
}

void MapLocationPicker::finishLocating() {
    setFlag(m_locating, false);
}

void MapLocationPicker::showLocationError(const QString& message) {
    emit locationError(message);
    vx::ProviderContainer* container = ProviderScope::containerOf(this);
    // Outside any scope there is no snack bar to use, and the signal above is the only report.
    if (!container) return;
    guarded([&] {
        snackBars(*container).show(message, QStringLiteral("error_outline"), QColor(0xD32F2F),
                                   std::chrono::milliseconds(3000), QMarginsF(16, 0, 16, 24));
    });
}

}  // namespace velkaro
