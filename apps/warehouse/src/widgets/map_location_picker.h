#pragma once

#include "models/record_json.h"
#include "services/device_position.h"
#include "services/geocoding.h"

#include <QtQml/qqmlregistration.h>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QUrl>
#include <QVariant>

namespace velkaro {

// The state and rules of the warehouse location picker; MapLocationPicker.qml lays it out over a
// TileMapView. The user marks a point by tapping, by an address search or by the device's
// position; each mark is followed, after a pause, by one reverse lookup and one
// locationSelected report. Only the answer to the latest search or lookup is applied.
class MapLocationPicker : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_NAMED_ELEMENT(MapLocationPickerState)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant initialLatitude MEMBER m_initialLatitude)
    Q_PROPERTY(QVariant initialLongitude MEMBER m_initialLongitude)
    Q_PROPERTY(QVariant initialAddress MEMBER m_initialAddress)
    Q_PROPERTY(QUrl tileBaseUrl READ tileBaseUrl WRITE setTileBaseUrl NOTIFY configChanged)
    Q_PROPERTY(QUrl geocodingBaseUrl READ geocodingBaseUrl WRITE setGeocodingBaseUrl NOTIFY configChanged)
    // False without a tile address: the map area shows a note instead of an empty box.
    Q_PROPERTY(bool mapConfigured READ mapConfigured NOTIFY configChanged)
    Q_PROPERTY(double latitude READ latitude NOTIFY pointChanged)
    Q_PROPERTY(double longitude READ longitude NOTIFY pointChanged)
    Q_PROPERTY(bool hasPoint READ hasPoint NOTIFY pointChanged)
    Q_PROPERTY(int initialZoom READ initialZoom CONSTANT)
    Q_PROPERTY(QVariant address READ address NOTIFY addressChanged)
    Q_PROPERTY(bool lookingUp READ lookingUp NOTIFY flagsChanged)
    Q_PROPERTY(bool locating READ locating NOTIFY flagsChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY flagsChanged)
    Q_PROPERTY(bool resultsShown READ resultsShown NOTIFY flagsChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(QVariantList results READ resultRows NOTIFY resultsChanged)
public:
    static constexpr double cityLatitude = 42.87;
    static constexpr double cityLongitude = 74.59;
    static constexpr int lookupPauseMs = 400;
    static constexpr int searchPauseMs = 500;

    explicit MapLocationPicker(QObject* parent = nullptr);
    ~MapLocationPicker() override;

    void classBegin() override {}
    // Takes the initial point (both coordinates needed) and the service addresses from the
    // application's configuration unless they were set. Reports nothing.
    void componentComplete() override;

    QUrl tileBaseUrl() const { return m_tileBase; }
    void setTileBaseUrl(const QUrl& url);
    QUrl geocodingBaseUrl() const { return m_geoBase; }
    bool mapConfigured() const { return m_tileBase.isValid() && !m_tileBase.isEmpty(); }
    void setGeocodingBaseUrl(const QUrl& url);

    double latitude() const { return m_lat; }
    double longitude() const { return m_lon; }
    bool hasPoint() const { return m_hasPoint; }
    int initialZoom() const { return m_startedWithPoint ? 16 : 13; }
    QVariant address() const { return json::variant(m_address); }
    bool lookingUp() const { return m_lookingUp; }
    bool locating() const { return m_locating; }
    bool searching() const { return m_searching; }
    bool resultsShown() const { return m_resultsShown; }
    QString searchText() const { return m_searchText; }
    const QList<geocoding::SearchResult>& results() const { return m_results; }
    QVariantList resultRows() const;  // {title, subtitle} per hit

    Q_INVOKABLE void onSearchChanged(const QString& text);
    Q_INVOKABLE void clearSearch() { onSearchChanged(QString()); }
    // Tapping into the field shows the earlier results again.
    Q_INVOKABLE void showResults();
    Q_INVOKABLE void selectSearchResult(int index);
    Q_INVOKABLE void onMapTap(double latitude, double longitude);
    Q_INVOKABLE void goToMyLocation();

    // Tests and platforms give their own position source; the default is the system's.
    void setPositionSource(location::PositionSource* source) { m_position.use(source); }

signals:
    void configChanged();
    void pointChanged();
    void addressChanged();
    void flagsChanged();
    void searchTextChanged();
    void resultsChanged();
    // `address` is a string, or undefined when none was found.
    void locationSelected(double latitude, double longitude, const QVariant& address);
    // The map's camera moves to a point at a zoom.
    void moveCamera(double latitude, double longitude, int zoom);
    void locationError(const QString& message);

private:
    void setPoint(double latitude, double longitude);
    void reverseGeocode();
    void sendLookup();
    void searchAddress(const QString& query);
    void setFlag(bool& flag, bool value);
    void setResultsShown(bool shown) { setFlag(m_resultsShown, shown); }
    void setSearchText(const QString& text);
    void showLocationError(const QString& message);
    void finishLocating();

    QVariant m_initialLatitude, m_initialLongitude, m_initialAddress;
    QUrl m_tileBase, m_geoBase;
    double m_lat = cityLatitude, m_lon = cityLongitude;
    bool m_hasPoint = false, m_startedWithPoint = false;
    std::optional<QString> m_address;
    bool m_lookingUp = false, m_locating = false, m_searching = false, m_resultsShown = false;
    QString m_searchText;
    QList<geocoding::SearchResult> m_results;
    QTimer m_lookupTimer, m_searchTimer;
    double m_lookupLat = 0, m_lookupLon = 0;
    quint64 m_lookupSerial = 0, m_searchSerial = 0;
    QString m_pendingQuery;
    QNetworkAccessManager m_network;
    DevicePosition m_position;
};

}  // namespace velkaro
