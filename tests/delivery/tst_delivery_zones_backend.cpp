// The delivery zones screen and the boundary editor against velkaro-backend with its PostgreSQL:
// the rows each kind of zone inserts with its fallbacks, ticked cities becoming one zone each in one
// request, the switch and the bin, the rights and the company boundary the backend keeps, a refused
// or failed write that leaves the list as it was, and the editor's test over the served areas as
// loaded. Every test works in a company of its own; rows are read back straight from the database.

#include "screens/delivery/zones_polygon_editor.h"
#include "screens/delivery/zones_screen_controller.h"
#include "support/backend_device.h"
#include "support/backend_env.h"
#include "support/pg_rows.h"
#include "support/run_task.h"
#include "support/settle.h"
#include "src/pg.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QtTest>

using namespace velkaro;
using namespace velkaro::delivery;
using velkaro::backend::PgConnection;
using velkaro::test::BackendDevice;

namespace {

QString fresh() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QJsonValue runTaskValue(const PostgrestQuery& query) {
    return runTask(query.execute());
}

// True when the backend refused the query.
bool runTaskError(const PostgrestQuery& query) {
    try {
        runTask(query.execute());
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

QJsonArray bodyRows(const test::SentRequest& s) {
    return QJsonDocument::fromJson(s.body).array();
}

QStringList names(const QVariantList& tiles) {
    QStringList out;
    for (const QVariant& t : tiles) out << t.toMap().value("name").toString();
    return out;
}

QVariantMap tileNamed(const QVariantList& tiles, const QString& name) {
    for (const QVariant& t : tiles)
        if (t.toMap().value("name").toString() == name) return t.toMap();
    return {};
}

}  // namespace

class TstDeliveryZonesBackend : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    std::unique_ptr<PgConnection> m_pg;

    void sql(const QByteArray& text, const QStringList& params = {}) { QVERIFY(test::pgExec(*m_pg, text, params)); }
    QString pgText(const QByteArray& text, const QStringList& params = {}) { return test::pgText(*m_pg, text, params); }

    QString newCompany() { return test::pgNewCompany(*m_pg); }
    QString newWarehouse(const QString& company) { return test::pgNewWarehouse(*m_pg, company); }
    QString addZone(const QString& warehouse, const QString& company, const QString& name, int priority,
                    bool active = true) {
        const QString id = fresh();
        sql("INSERT INTO delivery_zones (id, warehouse_id, company_id, zone_type, name, priority, is_active, "
            "estimated_minutes) VALUES ($1, $2, $3, 'city', $4, $5::int, $6::bool, 60)",
            {id, warehouse, company, name, QString::number(priority), active ? "true" : "false"});
        return id;
    }
    // The zones of a warehouse as the database holds them, in insertion order.
    QJsonArray storedZones(const QString& warehouse) {
        const QString text = pgText(
            "SELECT coalesce(json_agg(to_jsonb(z) - 'id' - 'created_at' - 'updated_at' - 'priority' "
            "ORDER BY z.created_at, z.name), '[]') FROM delivery_zones z WHERE warehouse_id = $1",
            {warehouse});
        return QJsonDocument::fromJson(text.toUtf8()).array();
    }

    struct Screen {
        std::unique_ptr<BackendDevice> device;
        std::unique_ptr<DeliveryZonesScreenController> ctl;
    };
    Screen open(const QString& company, const QString& warehouse, const QString& employee = {}) {
        Screen s;
        s.device = BackendDevice::make(m_env, company, warehouse, {}, employee);
        s.ctl = std::make_unique<DeliveryZonesScreenController>();
        s.ctl->attach(s.device->container.get());
        [&] { QVERIFY(settle(*s.ctl)); }();
        return s;
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = test::BackendEnv::fromEnvironment();
        m_pg = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_pg->connect(&error), qPrintable(error));
    }

    // The row each kind of zone stores, with the fallbacks of empty fields; the backend gives the
    // new zone its switch, on.
    void insertPayloads_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("country, prefilled")
            << "country" << QStringList{"300", "1000", "1440"}
            << QByteArray(R"({"zone_type":"country","name":"Вся Кыргызская Республика 🇰🇬","geo_name":"KG",
                 "delivery_fee":300,"min_order_amount":1000,"estimated_minutes":1440})");
        QTest::newRow("country, emptied fields take the defaults")
            << "country" << QStringList{"", " ", ""}
            << QByteArray(R"({"zone_type":"country","name":"Вся Кыргызская Республика 🇰🇬","geo_name":"KG",
                 "delivery_fee":300,"min_order_amount":1000,"estimated_minutes":1440})");
        QTest::newRow("country, comma and grouping")
            << "country" << QStringList{"250,5", "1 500", "120"}
            << QByteArray(R"({"zone_type":"country","name":"Вся Кыргызская Республика 🇰🇬","geo_name":"KG",
                 "delivery_fee":250.5,"min_order_amount":1500,"estimated_minutes":120})");
        QTest::newRow("city Ош, prefilled")
            << "city" << QStringList{"150", "1000", "200", "90"}
            << QByteArray(R"({"zone_type":"city","name":"г. Ош","geo_name":"Ош","center_lat":40.5333,
                 "center_lng":72.8,"delivery_fee":150,"free_delivery_from":1000,"min_order_amount":200,
                 "estimated_minutes":90})");
        QTest::newRow("city Ош, emptied fields")
            << "city" << QStringList{"", "", "", ""}
            << QByteArray(R"({"zone_type":"city","name":"г. Ош","geo_name":"Ош","center_lat":40.5333,
                 "center_lng":72.8,"delivery_fee":0,"free_delivery_from":0,"min_order_amount":0,
                 "estimated_minutes":90})");
    }
    void insertPayloads() {
        QFETCH(QString, kind);
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, expected);
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        Screen s = open(co, w);
        const bool sent = kind == "country"
            ? s.ctl->addCountryZone(fields[0], fields[1], fields[2])
            : s.ctl->addCityZones({"Ош"}, fields[0], fields[1], fields[2], fields[3]);
        QVERIFY(sent);
        QVERIFY(settle(*s.ctl));

        QJsonObject want = QJsonDocument::fromJson(expected).object();
        want.insert("warehouse_id", w);
        want.insert("company_id", co);
        const QList<test::SentRequest> inserts = s.device->sentTo("delivery_zones");
        const auto post = std::find_if(inserts.begin(), inserts.end(), [](const auto& r) { return r.method == "POST"; });
        QVERIFY(post != inserts.end());
        QCOMPARE(bodyRows(*post), QJsonArray{want});
        // Nothing the store does not choose goes up: the backend sets the switch.
        QVERIFY(!bodyRows(*post).first().toObject().contains("is_active"));

        const QJsonObject stored = storedZones(w).first().toObject();
        QCOMPARE(stored.value("is_active").toBool(), true);
        QCOMPARE(stored.value("name").toString(), want.value("name").toString());
        QCOMPARE(stored.value("estimated_minutes").toInt(), want.value("estimated_minutes").toInt());
        QCOMPARE(s.ctl->zones().size(), 1);
        QCOMPARE(s.ctl->activeCount(), 1);
    }

    // Text that does not read as a number is refused at the field: nothing is sent.
    void refusedFieldsSendNothing() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        Screen s = open(co, w);
        const int before = int(s.device->sent.size());
        QVERIFY(!s.ctl->addCountryZone("abc", "1000", "1440"));
        QVERIFY(!s.ctl->addCountryZone("300", "1000", "90.5"));
        QVERIFY(!s.ctl->addCityZones({"Ош"}, "150", "1000", "200", "-5"));
        QVERIFY(!s.ctl->moneyError("abc").isEmpty());
        QVERIFY(s.ctl->moneyError("").isEmpty());
        QCOMPARE(int(s.device->sent.size()), before);
        QCOMPARE(storedZones(w).size(), 0);
    }

    // Three ticked cities: three zones, in ticking order, in one request.
    void tickedCitiesOneZoneEach() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        Screen s = open(co, w);
        QVERIFY(s.ctl->addCityZones({"Каракол", "Бишкек", "Кант"}, "150", "1000", "200", "90"));
        QVERIFY(settle(*s.ctl));
        int posts = 0;
        for (const auto& r : s.device->sentTo("delivery_zones"))
            if (r.method == "POST") {
                ++posts;
                QStringList order;
                for (const QJsonValue& v : bodyRows(r)) order << v.toObject().value("geo_name").toString();
                QCOMPARE(order, (QStringList{"Каракол", "Бишкек", "Кант"}));
            }
        QCOMPARE(posts, 1);
        QCOMPARE(storedZones(w).size(), 3);
        QCOMPARE(s.ctl->zones().size(), 3);
    }

    // The list in priority order (none last), the switch and the bin with its message.
    void listToggleDelete() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        const QString low = addZone(w, co, "Низкий", 1);
        addZone(w, co, "Высокий", 9);
        const QString off = addZone(w, co, "Выключена", 5, false);
        sql("INSERT INTO delivery_zones (warehouse_id, company_id, name) VALUES ($1, $2, 'Без приоритета')", {w, co});
        Screen s = open(co, w);
        QCOMPARE(names(s.ctl->zones()), (QStringList{"Высокий", "Выключена", "Низкий", "Без приоритета"}));
        QCOMPARE(s.ctl->activeCount(), 3);
        const QVariantMap bare = tileNamed(s.ctl->zones(), "Без приоритета");
        QCOMPARE(bare.value("icon").toString(), "radar");  // no zone_type reads as radius
        QCOMPARE(bare.value("detail").toString(), "📏 0 км • ⏱ 1ч");

        s.ctl->toggleZone(off);
        QVERIFY(settle(*s.ctl));
        QCOMPARE(pgText("SELECT is_active::text FROM delivery_zones WHERE id = $1", {off}), "true");
        QVERIFY(!pgText("SELECT updated_at FROM delivery_zones WHERE id = $1", {off}).isEmpty());
        QCOMPARE(tileNamed(s.ctl->zones(), "Выключена").value("active").toBool(), true);
        QCOMPARE(s.ctl->activeCount(), 4);

        s.ctl->deleteZone(low);
        QVERIFY(settle(*s.ctl));
        QCOMPARE(pgText("SELECT count(*) FROM delivery_zones WHERE id = $1", {low}), "0");
        QCOMPARE(s.device->snackBars->message(), "Зона удалена");
        QVERIFY(tileNamed(s.ctl->zones(), "Низкий").isEmpty());
    }

    // Another company's zones are never seen and cannot be switched, deleted or added to.
    void otherCompanyUnseen() {
        const QString mine = newCompany();
        const QString theirs = newCompany();
        const QString w = newWarehouse(mine);
        const QString tw = newWarehouse(theirs);
        const QString foreign = addZone(tw, theirs, "Чужая", 1);
        Screen s = open(mine, tw);  // a warehouse id of another company
        QCOMPARE(s.ctl->zones().size(), 0);
        QVERIFY(s.ctl->addCountryZone("300", "1000", "1440"));
        QVERIFY(settle(*s.ctl));
        QVERIFY(s.device->snackBars->message().startsWith("Ошибка: "));
        QCOMPARE(pgText("SELECT count(*) FROM delivery_zones WHERE warehouse_id = $1", {tw}), "1");

        // Straight at the backend: neither a change nor a delete reaches the row.
        SupabaseClient* client = s.device->client.get();
        PostgrestQuery update = client->from("delivery_zones").update(QJsonObject{{"is_active", false}});
        update.eq("id", foreign).select("id");
        QCOMPARE(runTaskValue(update), QJsonValue(QJsonArray{}));
        PostgrestQuery del = client->from("delivery_zones").remove();
        del.eq("id", foreign).select("id");
        QCOMPARE(runTaskValue(del), QJsonValue(QJsonArray{}));
        QCOMPARE(pgText("SELECT is_active::text FROM delivery_zones WHERE id = $1", {foreign}), "true");

        // A zone of my warehouse that names another company is refused too.
        PostgrestQuery forged = client->from("delivery_zones")
                                    .insert(QJsonArray{QJsonObject{{"warehouse_id", w}, {"company_id", theirs}}});
        QVERIFY(runTaskError(forged));
    }

    // A role without the delivery settings right writes no zone; the served areas are read by all
    // and written by none of the app's sessions.
    void rightsAndSharedAreas() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        const QString role = fresh();
        const QString cashier = fresh();
        sql("INSERT INTO roles (id, company_id, name, permissions) VALUES ($1, $2, 'Кассир', '{sales}')", {role, co});
        sql("INSERT INTO employees (id, company_id, name, role_id, is_active) VALUES ($1, $2, 'Касса', $3, true)",
            {cashier, co, role});
        Screen s = open(co, w, cashier);
        QVERIFY(s.ctl->addCountryZone("300", "1000", "1440"));
        QVERIFY(settle(*s.ctl));
        QVERIFY2(s.device->snackBars->message().startsWith("Ошибка: "), qPrintable(s.device->snackBars->message()));
        QCOMPARE(storedZones(w).size(), 0);

        sql("UPDATE roles SET permissions = '{delivery_settings}' WHERE id = $1", {role});
        QVERIFY(s.ctl->addCountryZone("300", "1000", "1440"));
        QVERIFY(settle(*s.ctl));
        QCOMPARE(storedZones(w).size(), 1);

        SupabaseClient* client = s.device->client.get();
        PostgrestQuery write = client->from("ecosystem_zones")
                                   .insert(QJsonArray{QJsonObject{{"name", "своя"}, {"radius_km", 1000}}});
        QVERIFY(runTaskError(write));
        PostgrestQuery read = client->from("ecosystem_zones").select("id");
        QVERIFY(runTaskValue(read).isArray());
    }

    // A write that fails keeps the list and says why; no warehouse or no company asks nothing.
    void failuresAndNoWarehouse() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        addZone(w, co, "Есть", 1);
        Screen s = open(co, w);
        QCOMPARE(s.ctl->zones().size(), 1);
        s.device->failing = true;
        QVERIFY(s.ctl->addCountryZone("300", "1000", "1440"));
        QVERIFY(settle(*s.ctl));
        QCOMPARE(s.device->snackBars->message(), "Ошибка: Network error: network down");
        QCOMPARE(s.ctl->zones().size(), 1);
        s.ctl->reload();
        QVERIFY(settle(*s.ctl));
        QCOMPARE(s.ctl->zones().size(), 1);  // a failed load keeps the list
        s.device->failing = false;

        Screen none = open(co, QString());
        QVERIFY(none.device->sent.isEmpty());
        QVERIFY(!none.ctl->loading());
        QCOMPARE(none.ctl->zones().size(), 0);
        QVERIFY(!none.ctl->canAdd());
        QVERIFY(!none.ctl->addCountryZone("", "", ""));
        none.device->setWarehouse(w);
        none.device->setCompany(std::nullopt);
        QVERIFY(!none.ctl->canAdd());
        QVERIFY(!none.ctl->addCityZones({"Ош"}, "", "", "", ""));
        QVERIFY(none.device->sentTo("delivery_zones").isEmpty());
    }

    // The editor over the served areas as loaded: two points keep saving off, a third inside turns
    // it on, one outside turns it off until removed by its marker; undo to none; the stored polygon.
    void polygonEditor() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        // An area of this test far from any other, so which areas the backend holds besides does not
        // matter: the points are inside this one or in the open ocean.
        sql("INSERT INTO ecosystem_zones (name, polygon_points, center_lat, center_lng) VALUES "
            "('Тест', '[[-30,-30],[-30,-20],[-20,-20],[-20,-30]]', -25, -25)");
        Screen s = open(co, w);
        ZonePolygonEditorController* editor = s.ctl->newPolygonEditor();
        QVERIFY(editor->loading());
        QVERIFY(!editor->canSave());
        QVERIFY(settle(*editor));
        QVERIFY(editor->loadError().isEmpty());

        editor->addPoint(-29, -29);
        editor->addPoint(-29, -21);
        QVERIFY(editor->within());
        QVERIFY(!editor->canSave());
        editor->addPoint(-21, -25);
        QVERIFY(editor->canSave());
        editor->addPoint(-50, -60);  // open ocean
        QVERIFY(!editor->within());
        QVERIFY(!editor->canSave());
        editor->removePoint(3);
        QVERIFY(editor->canSave());

        QVERIFY(s.ctl->savePolygonZone(editor, " Юг ", "", "500", "0", ""));
        QVERIFY(settle(*s.ctl));
        const QJsonObject stored = storedZones(w).first().toObject();
        QCOMPARE(stored.value("zone_type").toString(), "polygon");
        QCOMPARE(stored.value("name").toString(), " Юг ");
        QCOMPARE(stored.value("center_lat").toDouble(), -29.0);
        QCOMPARE(stored.value("center_lng").toDouble(), -29.0);
        QCOMPARE(stored.value("polygon_points").toArray(),
                 (QJsonArray{QJsonArray{-29, -29}, QJsonArray{-29, -21}, QJsonArray{-21, -25}}));
        QCOMPARE(stored.value("delivery_fee").toDouble(), 0.0);
        QCOMPARE(stored.value("free_delivery_from").toDouble(), 500.0);
        QCOMPARE(stored.value("estimated_minutes").toInt(), 60);
        QVERIFY(stored.value("geo_name").isNull());

        editor->clear();
        editor->addPoint(-25, -25);
        editor->undo();
        QCOMPARE(editor->pointCount(), 0);
        QVERIFY(editor->within());
    }

    // A failed load of the served areas fails the test, whatever is drawn.
    void editorLoadError() {
        const QString co = newCompany();
        const QString w = newWarehouse(co);
        Screen s = open(co, w);
        s.device->failing = true;
        ZonePolygonEditorController* editor = s.ctl->newPolygonEditor();
        QVERIFY(settle(*editor));
        QCOMPARE(editor->loadError(), "Network error: network down");
        QVERIFY(!editor->within());
        editor->addPoint(42.87, 74.57);
        editor->addPoint(42.88, 74.58);
        editor->addPoint(42.86, 74.59);
        QVERIFY(!editor->canSave());
    }
};

QTEST_MAIN(TstDeliveryZonesBackend)
#include "tst_delivery_zones_backend.moc"
