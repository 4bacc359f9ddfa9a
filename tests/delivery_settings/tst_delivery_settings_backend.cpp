// The delivery settings screen against velkaro-backend with its PostgreSQL, a real local database
// and a loopback geocoder: what it opens with, the first save that makes the settings row and the
// later ones that update it, when the warehouse's own address goes to the local row, the write queue
// and the session, late geocoder answers that must not win, a refused location, and the save button
// that waits for the marketplace's served areas. Every test works in a company of its own.

#include "qt_position_source.h"
#include "screens/delivery/delivery_settings_screen_controller.h"
#include "shop_fixture.h"
#include "support/settle.h"

#include <QGeoPositionInfoSource>
#include <QSignalSpy>

using namespace velkaro;
using namespace velkaro::delivery;
using shop_test::reverseBody;
using shop_test::ShopFixture;

namespace {

// A position source that answers when the test tells it to.
class FakePosition : public QGeoPositionInfoSource {
public:
    FakePosition() : QGeoPositionInfoSource(nullptr) {}
    int requested = 0;
    void setUpdateInterval(int) override {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int) override { ++requested; }
    void sendPosition(double lat, double lon) {
        emit positionUpdated(QGeoPositionInfo(QGeoCoordinate(lat, lon), QDateTime::currentDateTimeUtc()));
    }
    void sendError(Error e) { emit errorOccurred(e); }
};

const QString kChui = QStringLiteral("проспект Чуй, 120, Первомайский район, Бишкек, Кыргызстан");

}  // namespace

class TstDeliverySettingsBackend : public QObject {
    Q_OBJECT

    std::unique_ptr<ShopFixture> m_shop;

    ShopFixture& shop() { return *m_shop; }

    std::unique_ptr<DeliverySettingsScreenController> screen(const QString& warehouseId) {
        auto ctl = std::make_unique<DeliverySettingsScreenController>();
        ctl->setWarehouseId(warehouseId);
        ctl->attach(&shop().c());
        [&] { QVERIFY(settle(*ctl)); }();
        return ctl;
    }
    std::unique_ptr<DeliverySettingsScreenController> screen() { return screen(shop().warehouse); }

    int queuedWarehouseRows() {
        return runTask(shop().db().get("SELECT count(*) AS n FROM sync_outbox WHERE table_name = 'warehouses'"))
            .value("n")
            .toInt();
    }
    QString sessionAddress() {
        for (const Warehouse& w : shop().c().read(authProvider).availableWarehouses)
            if (w.id() == shop().warehouse) return w.address().value_or(QStringLiteral("<none>"));
        return QStringLiteral("<no warehouse>");
    }

private slots:
    void initTestCase() { VELKARO_REQUIRE_BACKEND(); }

    void init() {
        m_shop = std::make_unique<ShopFixture>();
        m_shop->geo.answer = [](const shop_test::GeoRequest&) { return std::pair{200, reverseBody(kChui)}; };
    }
    void cleanup() {
        if (m_shop) m_shop->close();
        m_shop.reset();
    }

    // No settings row: the switch off, 3 km and the warehouse's own place and address. The first save
    // makes the row by its warehouse, a later one changes that row by its id.
    void firstSaveMakesTheRowLaterOnesUpdateIt() {
        shop().create(QStringLiteral("ул. Киевская, 77"), "42.8801", "74.6011");
        shop().open();
        auto ctl = screen();
        QVERIFY(!ctl->loading());
        QVERIFY(!ctl->active());
        QCOMPARE(ctl->radiusKm(), 3.0);
        QCOMPARE(ctl->latitude(), 42.8801);
        QCOMPARE(ctl->longitude(), 74.6011);
        QCOMPARE(ctl->address(), QStringLiteral("ул. Киевская, 77"));
        QCOMPARE(ctl->locationLabel(), QStringLiteral("Склад: 42.8801, 74.6011"));
        QVERIFY(shop().geo.requests.isEmpty());  // the address was there: nothing looked up
        QVERIFY(ctl->canSave());

        ctl->setDescription(QStringLiteral("Продукты, хозтовары"));
        ctl->save();
        QVERIFY(settle(*ctl));
        QVERIFY(ctl->settingsId());
        QCOMPARE(shop().pgText("SELECT id FROM delivery_settings WHERE warehouse_id = $1", {shop().warehouse}),
                 *ctl->settingsId());
        QCOMPARE(shop().pgText("SELECT concat_ws('|', is_active, delivery_radius_km, latitude, longitude, "
                               "description, use_trivo_couriers) FROM delivery_settings WHERE warehouse_id = $1",
                               {shop().warehouse}),
                 QStringLiteral("f|3|42.8801|74.6011|Продукты, хозтовары|t"));
        QCOMPARE(shop().sentTo("delivery_settings", "POST").size(), 1);
        QVERIFY(shop().sentTo("delivery_settings", "POST").first().query.contains("on_conflict=warehouse_id"));

        ctl->setActive(true);
        ctl->save();
        QVERIFY(settle(*ctl));
        const auto patches = shop().sentTo("delivery_settings", "PATCH");
        QCOMPARE(patches.size(), 1);
        QVERIFY(patches.first().query.contains("id=eq." + *ctl->settingsId()));
        QCOMPARE(shop().sentTo("delivery_settings", "POST").size(), 1);
        QCOMPARE(shop().pgText("SELECT count(*) || '|' || bool_and(is_active) FROM delivery_settings "
                               "WHERE warehouse_id = $1",
                               {shop().warehouse}),
                 QStringLiteral("1|true"));
        QCOMPARE(shop().snackMessage(), QStringLiteral("Настройки сохранены"));
    }

    // A stored row opens the screen with its switch, radius and description; the warehouse's own
    // coordinates win over the row's, and a blank address is the geocoder's first three parts.
    void storedRowAndBlankAddress() {
        shop().create(QStringLiteral("   "), "42.8700", "74.6100");
        shop().sql("INSERT INTO delivery_settings (warehouse_id, is_active, delivery_radius_km, latitude, longitude, "
                   "description) VALUES ($1, true, 5.5, 40.5, 72.8, 'Хозтовары')",
                   {shop().warehouse});
        shop().open();
        auto ctl = screen();
        QVERIFY(ctl->active());
        QCOMPARE(ctl->radiusKm(), 5.5);
        QCOMPARE(ctl->description(), QStringLiteral("Хозтовары"));
        QCOMPARE(ctl->latitude(), 42.87);
        QCOMPARE(ctl->address(), QStringLiteral("проспект Чуй, 120, Первомайский район"));
        QCOMPARE(shop().geo.requests.size(), 1);
        const QUrlQuery asked = shop().geo.requests.first().query;
        QCOMPARE(shop().geo.requests.first().path, QStringLiteral("/geo/reverse"));
        QCOMPARE(asked.queryItemValue("lat"), QStringLiteral("42.87"));
        QCOMPARE(asked.queryItemValue("lon"), QStringLiteral("74.61"));
        QCOMPARE(asked.queryItemValue("zoom"), QStringLiteral("18"));
    }

    // Neither address nor coordinates: the default place, and its address looked up.
    void nothingStoredShowsTheDefaultPlace() {
        shop().create();
        shop().open();
        auto ctl = screen();
        QCOMPARE(ctl->latitude(), DeliverySettingsScreenController::kDefaultLatitude);
        QCOMPARE(ctl->longitude(), DeliverySettingsScreenController::kDefaultLongitude);
        QCOMPARE(ctl->address(), QStringLiteral("проспект Чуй, 120, Первомайский район"));
    }

    // An untouched address that is not blank is still written: the local row and its queue row in one
    // go, the backend's row once the queue is pushed, and the session at once.
    void untouchedAddressWritesWarehouseAndSession() {
        shop().create(QStringLiteral("ул. Ахунбаева, 5"), "42.84", "74.58");
        shop().open();
        auto ctl = screen();
        QVERIFY(!ctl->editing());
        ctl->save();
        QVERIFY(settle(*ctl));
        QCOMPARE(queuedWarehouseRows(), 1);
        const Row local = runTask(
            shop().db().get("SELECT address, latitude, longitude FROM warehouses WHERE id = ?", {shop().warehouse}));
        QCOMPARE(local.value("address").toString(), QStringLiteral("ул. Ахунбаева, 5"));
        QCOMPARE(local.value("latitude").toDouble(), 42.84);
        QCOMPARE(sessionAddress(), QStringLiteral("ул. Ахунбаева, 5"));
        shop().flush();
        QCOMPARE(shop().pgText("SELECT address || '|' || latitude || '|' || longitude FROM warehouses WHERE id = $1",
                               {shop().warehouse}),
                 QStringLiteral("ул. Ахунбаева, 5|42.84|74.58"));
    }

    // A tap picks a new place: the address follows it and the save writes both.
    void tapMovesThePlaceAndTheAddress() {
        shop().create(QStringLiteral("ул. Ахунбаева, 5"), "42.84", "74.58");
        shop().open();
        auto ctl = screen();
        QSignalSpy camera(ctl.get(), &DeliverySettingsScreenController::moveCamera);
        ctl->mapTapped(42.9, 74.7);
        QVERIFY(ctl->editing());
        QCOMPARE(ctl->locationLabel(), QStringLiteral("Склад: 42.9000, 74.7000"));
        QVERIFY(settle(*ctl));
        QCOMPARE(ctl->address(), QStringLiteral("проспект Чуй, 120, Первомайский район"));
        QCOMPARE(camera.size(), 0);  // a tap does not move the camera
        ctl->save();
        QVERIFY(settle(*ctl));
        QVERIFY(!ctl->editing());
        shop().flush();
        QCOMPARE(shop().pgText("SELECT address || '|' || latitude || '|' || longitude FROM warehouses WHERE id = $1",
                               {shop().warehouse}),
                 QStringLiteral("проспект Чуй, 120, Первомайский район|42.9|74.7"));
    }

    // Editing off and a blank address (the geocoder found nothing): only the settings row is written.
    void blankAddressWritesOnlyTheSettings() {
        shop().create({}, "42.84", "74.58");
        shop().geo.answer = [](const shop_test::GeoRequest&) { return std::pair{500, QByteArray()}; };
        shop().open();
        auto ctl = screen();
        QCOMPARE(ctl->address(), QString());
        ctl->save();
        QVERIFY(settle(*ctl));
        QCOMPARE(queuedWarehouseRows(), 0);
        QCOMPARE(sessionAddress(), QStringLiteral("<none>"));
        QCOMPARE(shop().pgText("SELECT count(*) FROM delivery_settings WHERE warehouse_id = $1", {shop().warehouse}),
                 QStringLiteral("1"));
        QCOMPARE(shop().pgText("SELECT coalesce(address, '<null>') FROM warehouses WHERE id = $1", {shop().warehouse}),
                 QStringLiteral("<null>"));
    }

    // Two taps answered in reverse order end on the second's address; an answer that comes after the
    // user typed does not replace what he typed.
    void lateAnswersDoNotWin() {
        shop().create(QStringLiteral("ул. Ахунбаева, 5"), "42.84", "74.58");
        shop().geo.answer = [](const shop_test::GeoRequest& r) {
            return std::pair{200, reverseBody(r.query.queryItemValue("lat") == "42.91" ? "Первая, 1, Бишкек, X"
                                                                                      : "Вторая, 2, Бишкек, X")};
        };
        shop().open();
        auto ctl = screen();
        shop().geo.holding = true;
        ctl->mapTapped(42.91, 74.6);
        ctl->mapTapped(42.92, 74.6);
        QTRY_COMPARE(shop().geo.held(), 2);
        QSignalSpy ended(ctl.get(), &DeliverySettingsScreenController::lookupEnded);
        shop().geo.release(1);
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ctl->address(), QStringLiteral("Вторая, 2, Бишкек"));
        shop().geo.release(0);
        QTRY_COMPARE(ended.size(), 2);
        QCOMPARE(ctl->address(), QStringLiteral("Вторая, 2, Бишкек"));

        ctl->mapTapped(42.91, 74.6);
        QTRY_COMPARE(shop().geo.held(), 1);
        ctl->setAddress(QStringLiteral("Моя улица, 3"));
        shop().geo.release(0);
        QTRY_COMPARE(ended.size(), 3);
        QCOMPARE(ctl->address(), QStringLiteral("Моя улица, 3"));
    }

    // The device's position: found, it moves the place and the camera; refused for good, the place
    // stays and the user is told.
    void deviceLocation() {
        shop().create(QStringLiteral("ул. Ахунбаева, 5"), "42.84", "74.58");
        shop().open();
        FakePosition position;
        location::QtPositionSource source(&position, false);  // outlives the screen, which uses it to the end
        auto ctl = screen();
        ctl->setPositionSource(&source);
        QSignalSpy camera(ctl.get(), &DeliverySettingsScreenController::moveCamera);

        ctl->detectLocation();
        QVERIFY(ctl->locating());
        position.sendError(QGeoPositionInfoSource::AccessError);
        QVERIFY(!ctl->locating());
        QCOMPARE(shop().snackMessage(), QStringLiteral("Доступ к геолокации запрещён"));
        QCOMPARE(ctl->latitude(), 42.84);
        QVERIFY(!ctl->editing());

        ctl->detectLocation();
        position.sendError(QGeoPositionInfoSource::ClosedError);
        QVERIFY(shop().snackMessage().startsWith(QStringLiteral("Ошибка: ")));

        ctl->detectLocation();
        position.sendPosition(42.95, 74.55);
        QCOMPARE(ctl->latitude(), 42.95);
        QVERIFY(ctl->editing());
        QCOMPARE(camera.size(), 1);
        QCOMPARE(camera.first().value(2).toInt(), DeliverySettingsScreenController::kLocatedZoom);
        QCOMPARE(shop().snackMessage(), QStringLiteral("Геолокация определена"));
        QVERIFY(settle(*ctl));
        QVERIFY(!ctl->locating());
        QCOMPARE(ctl->address(), QStringLiteral("проспект Чуй, 120, Первомайский район"));
        QCOMPARE(position.requested, 3);
    }

    // "Сохранить" waits for the served areas; without a warehouse nothing is read or written.
    void saveWaitsForTheZonesAndAWarehouse() {
        shop().create(QStringLiteral("ул. Ахунбаева, 5"), "42.84", "74.58");
        shop().open();
        shop().holdPath = "/ecosystem_zones";
        auto ctl = std::make_unique<DeliverySettingsScreenController>();
        ctl->setWarehouseId(shop().warehouse);
        ctl->attach(&shop().c());
        QTRY_VERIFY(!ctl->loading());
        QVERIFY(ctl->zonesLoading());
        QVERIFY(!ctl->canSave());
        ctl->save();  // refused while the areas load
        shop().released = true;
        QVERIFY(settle(*ctl));
        QVERIFY(ctl->canSave());
        QCOMPARE(shop().sentTo("delivery_settings", "POST").size(), 0);

        const int before = int(shop().sent.size());
        auto none = screen(QString());
        QVERIFY(!none->loading());
        QVERIFY(!none->canSave());
        none->save();
        QVERIFY(settle(*none));
        QCOMPARE(int(shop().sent.size()), before);
    }

    // A failed zones read is only logged: the map shows none and saving is allowed.
    void failedZonesAllowSaving() {
        shop().create(QStringLiteral("ул. Ахунбаева, 5"), "42.84", "74.58");
        shop().open();
        shop().failPath = "/ecosystem_zones";
        auto ctl = screen();
        QVERIFY(ctl->canSave());
        QVERIFY(ctl->zoneOverlays().isEmpty());
    }

    // A failed save says so and keeps what the user entered.
    void failedSaveIsReported() {
        shop().create(QStringLiteral("ул. Ахунбаева, 5"), "42.84", "74.58");
        shop().open();
        auto ctl = screen();
        shop().failPath = "/delivery_settings";
        ctl->setDescription(QStringLiteral("Новое"));
        ctl->save();
        QVERIFY(settle(*ctl));
        QVERIFY(shop().snackMessage().startsWith(QStringLiteral("Ошибка: ")));
        QVERIFY(!ctl->saving());
        QCOMPARE(ctl->description(), QStringLiteral("Новое"));
        QCOMPARE(queuedWarehouseRows(), 0);
    }
};

QTEST_MAIN(TstDeliverySettingsBackend)
#include "tst_delivery_settings_backend.moc"
