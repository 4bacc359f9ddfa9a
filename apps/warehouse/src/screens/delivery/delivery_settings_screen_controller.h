#pragma once

// The warehouse's delivery on the marketplace: its switch, its place on the map (a tap, the device's
// position, or the stored address and coordinates), its address and description. The settings row is
// the backend's and is written while the user waits; the warehouse's own address and location go to
// the local row and the write queue together, then to the session.
//
// Answers that come late never win: a load applies only while it is the latest, an address lookup
// only when it is the latest one asked for and the address field was not edited since it was asked,
// and the camera's move after the load leaves alone a map the user has already moved.

#include "app/screen_controller.h"
#include "services/device_position.h"

#include <QtQml/qqmlregistration.h>
#include <QJsonObject>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <memory>
#include <optional>

namespace velkaro::delivery {

// What the load read: the settings row and the warehouse's row, each when there is one.
struct SettingsLoad;

class DeliverySettingsScreenController : public velkaro::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString warehouseId READ warehouseId WRITE setWarehouseId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool locating READ locating NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(bool zonesLoading READ zonesLoading NOTIFY changed)
    // "Сохранить" may be pressed: a warehouse, no save running, the served areas answered.
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
    Q_PROPERTY(QString activeHint READ activeHint NOTIFY changed)
    // The field texts; the view writes what the user types.
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(double latitude READ latitude NOTIFY changed)
    Q_PROPERTY(double longitude READ longitude NOTIFY changed)
    Q_PROPERTY(QString locationLabel READ locationLabel NOTIFY changed)
    Q_PROPERTY(QVariantList zoneOverlays READ zoneOverlays NOTIFY changed)
    Q_PROPERTY(QUrl tileBaseUrl READ tileBaseUrl NOTIFY changed)
public:
    static constexpr double kDefaultLatitude = 42.8746;
    static constexpr double kDefaultLongitude = 74.5698;
    static constexpr double kDefaultRadiusKm = 3.0;
    static constexpr int kLoadedZoom = 13;
    static constexpr int kLocatedZoom = 15;
    static constexpr int kPositionTimeLimitMs = 10000;

    explicit DeliverySettingsScreenController(QObject* parent = nullptr);
    ~DeliverySettingsScreenController() override;

    QString warehouseId() const { return m_warehouseId; }
    void setWarehouseId(const QString& id);
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool locating() const { return m_locating; }
    bool editing() const { return m_editing; }
    bool zonesLoading() const { return m_zonesLoading; }
    bool canSave() const { return !m_warehouseId.isEmpty() && !m_saving && !m_zonesLoading; }
    bool active() const { return m_active; }
    void setActive(bool active);
    QString activeHint() const;
    QString address() const { return m_address; }
    // The user's typing: a lookup asked for before it no longer replaces the text.
    void setAddress(const QString& text);
    QString description() const { return m_description; }
    void setDescription(const QString& text);
    double latitude() const { return m_lat; }
    double longitude() const { return m_lon; }
    QString locationLabel() const;
    QVariantList zoneOverlays() const { return m_overlays; }
    QUrl tileBaseUrl() const { return m_tileUrl; }
    double radiusKm() const { return m_radiusKm; }
    std::optional<QString> settingsId() const { return m_settingsId; }

    // "Изменить адрес или координаты".
    Q_INVOKABLE void startEditing();
    Q_INVOKABLE void mapTapped(double latitude, double longitude);
    // The user moved the map himself (dragging, zooming): the move after the load leaves it alone.
    Q_INVOKABLE void mapMoved();
    Q_INVOKABLE void detectLocation();
    Q_INVOKABLE void save();

    // Tests and platforms give their own position source; the default is the system's.
    void setPositionSource(location::PositionSource* source) { m_position.use(source); }
    // Tests point the lookups at a stand-in; the default is the configured service.
    void setGeocodingBaseUrl(const QUrl& url) { m_geoBase = url; }

signals:
    void changed();
    void addressChanged();
    void descriptionChanged();
    // The map's camera goes to a point at a zoom.
    void moveCamera(double latitude, double longitude, int zoom);
    // A load, a save or a lookup has ended (tests wait for them).
    void loadEnded();
    void saveEnded(bool ok);
    void lookupEnded();

protected:
    void attached(vx::ProviderContainer* container) override;

private:
    void load();
    void loaded(quint64 number, const SettingsLoad& result);
    void finishLoading(quint64 number);
    // Asks for the address of a point; `then` runs after the answer is applied (or dropped).
    void lookUp(double latitude, double longitude, std::function<void()> then = {});
    void setLocation(double latitude, double longitude, bool picked);
    void positionFound(double latitude, double longitude);
    void locationFailed(const QString& message);
    void finishLocating();
    void setFlag(bool& flag, bool value);

    QString m_warehouseId;
    bool m_loading = true;
    bool m_saving = false;
    bool m_locating = false;
    bool m_editing = false;
    bool m_zonesLoading = true;
    bool m_active = false;
    bool m_mapMoved = false;
    QString m_address;
    QString m_description;
    double m_lat = kDefaultLatitude, m_lon = kDefaultLongitude;
    std::optional<std::pair<double, double>> m_picked;
    double m_radiusKm = kDefaultRadiusKm;
    std::optional<QString> m_settingsId;
    QVariantList m_overlays;
    QUrl m_tileUrl, m_geoBase;
    quint64 m_loadSerial = 0;
    quint64 m_lookupSerial = 0;
    quint64 m_addressEdits = 0;
    std::shared_ptr<QNetworkAccessManager> m_network = std::make_shared<QNetworkAccessManager>();
    DevicePosition m_position;
};

}  // namespace velkaro::delivery
