// The service store and the service requests against velkaro-backend with its PostgreSQL: the
// catalogue's order and local copy, a service made or edited offline that stays listed and arrives
// once, the requests as read, moved and completed, who may change them, and a picked photo that goes
// up as a JPEG. Every test works in a company of its own.

#include "support/backend_env.h"
#include "support/backend_session.h"
#include "support/pg_rows.h"
#include "support/settle.h"
#include "providers/service_requests_provider.h"
#include "screens/services/edit_service_controller.h"
#include "screens/services/service_requests_controller.h"
#include "services_test_support.h"
#include "src/pg.h"

#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QBuffer>
#include <QUuid>

using namespace velkaro;
using namespace velkaro::services;
using services_test::Device;
using services_test::run;
using velkaro::backend::PgConnection;

class TestServiceBackend : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    std::unique_ptr<PgConnection> m_pg;

    static QString fresh() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    void sql(const QByteArray& text, const QStringList& params = {}) { QVERIFY(test::pgExec(*m_pg, text, params)); }
    QString pgText(const QByteArray& text, const QStringList& params = {}) { return test::pgText(*m_pg, text, params); }

    // A company of its own and a full-access session of it on a direct client.
    struct Company {
        QString id;
        std::unique_ptr<SupabaseClient> client;
    };
    Company newCompany() {
        Company c{fresh(), nullptr};
        sql("INSERT INTO companies (id, title, name) VALUES ($1, 'Тест', 'Тест')", {c.id});
        c.client = std::make_unique<SupabaseClient>(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        c.client->setSessionToken(QString::fromUtf8(test::sessionToken(m_env, c.id, fresh())));
        return c;
    }
    QString addService(const QString& company, const QString& name, bool active = true) {
        const QString id = fresh();
        sql("INSERT INTO services (id, company_id, name, price, duration_minutes, is_active, created_at, updated_at) "
            "VALUES ($1, $2, $3, 100, 30, $4::boolean, '2025-01-10T09:00:00.000', '2025-01-10T09:00:00.000')",
            {id, company, name, active ? "true" : "false"});
        return id;
    }
    QString addRequest(const QString& company, const QString& service, const QString& status, int minutesAgo,
                       const QString& notes = QString()) {
        const QString id = fresh();
        // Local time without an offset, as this machine reads it.
        const QString created =
            QDateTime::currentDateTime().addSecs(-60 * minutesAgo).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        sql("INSERT INTO service_requests (id, company_id, service_id, customer_phone, address, status, notes, "
            "created_at) VALUES ($1, $2, $3, '+996 555 1', 'ул. Ленина, 1', $4, $5, $6)",
            {id, company, service, status, notes, created});
        return id;
    }
    static QStringList names(const QList<Service>& services) {
        QStringList out;
        for (const Service& s : services) out << s.name();
        return out;
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = test::BackendEnv::fromEnvironment();
        m_pg = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_pg->connect(&error), qPrintable(error));
    }

    // Z to A from the backend, copied locally with the flag as 1 or 0; one unreadable row sends the
    // whole list to the local copy, A to Z.
    void catalogueOrderAndLocalCopy() {
        const Company co = newCompany();
        addService(co.id, "Бета");
        addService(co.id, "Альфа");
        const QString off = addService(co.id, "Гамма", false);
        Device device(co.id, co.client.get());
        device.offline = false;
        QCOMPARE(names(run(device.repository->getServices(co.id))), (QStringList{"Гамма", "Бета", "Альфа"}));
        QCOMPARE(device.value("SELECT is_active FROM services WHERE id = ?", {off}).toInt(), 0);
        QCOMPARE(device.value("SELECT count(*) FROM services WHERE is_active = 1").toInt(), 2);

        sql("INSERT INTO services (id, company_id, name) VALUES ($1, $2, NULL)", {fresh(), co.id});
        QCOMPARE(names(run(device.repository->getServices(co.id))), (QStringList{"Альфа", "Бета", "Гамма"}));
    }

    // Made and edited while offline: listed from the local copy, still listed (as edited) when the
    // backend answers before the queue has pushed, and on the backend exactly once afterwards.
    void offlineWritesStayListedAndArriveOnce() {
        const Company co = newCompany();
        const QString alpha = addService(co.id, "Альфа");
        Device device(co.id, co.client.get());
        device.offline = false;
        QCOMPARE(run(device.repository->getServices(co.id)).size(), 1);

        device.offline = true;
        auto c = services_test::scope(device, co.id);
        auto sub = c->listen(serviceListProvider, [](const ServiceListState&) {});
        ServiceListNotifier* list = c->notifier(serviceListProvider);
        const std::optional<Service> made = run(list->create("Дельта", "Новое", std::nullopt, std::nullopt, 250));
        QVERIFY(made);
        QVERIFY(run(list->update(alpha, "Альфа", std::nullopt, std::nullopt, 999, std::nullopt, false)));
        QCOMPARE(names(c->read(serviceListProvider).value()), (QStringList{"Альфа", "Дельта"}));
        device.settle();
        QCOMPARE(device.pending(), 2);

        // Back online, the list reloads before the queue has pushed: nothing made here is lost.
        device.offline = false;
        run(list->load());
        const QList<Service> online = c->read(serviceListProvider).value();
        QCOMPARE(names(online), (QStringList{"Дельта", "Альфа"}));
        QCOMPARE(online.last().price(), 999.0);
        QCOMPARE(device.value("SELECT price FROM services WHERE id = ?", {alpha}).toDouble(), 999.0);
        QCOMPARE(pgText("SELECT count(*) FROM services WHERE id = $1", {made->id()}), "0");

        run(device.outbox->flush());
        run(device.outbox->flush());
        QCOMPARE(device.pending(), 0);
        QCOMPARE(pgText("SELECT count(*) FROM services WHERE id = $1", {made->id()}), "1");
        QCOMPARE(pgText("SELECT name || '|' || category || '|' || price || '|' || is_active || '|' || duration_minutes "
                        "FROM services WHERE id = $1",
                        {made->id()}),
                 "Дельта|Новое|250|true|0");
        QCOMPARE(pgText("SELECT price FROM services WHERE id = $1", {alpha}), "999");
        run(list->load());
        QCOMPARE(names(c->read(serviceListProvider).value()), (QStringList{"Дельта", "Альфа"}));
    }

    // Newest first with the service's name, moved and completed on the backend; the count of active
    // ones is 0 while a load runs.
    void requestsReadMovedAndCompleted() {
        const Company co = newCompany();
        const QString service = addService(co.id, "Сборка мебели");
        const QString done = addRequest(co.id, service, "completed", 3 * 24 * 60);
        const QString working = addRequest(co.id, service, "in_progress", 30 * 60, "старая заметка");
        const QString fresh_ = addRequest(co.id, service, "pending", 59);
        Device device(co.id, co.client.get());
        device.offline = false;
        auto c = services_test::scope(device, co.id);
        auto sub = c->listen(activeServiceRequestsCountProvider, [](int) {});
        ServiceRequestsNotifier* requests = c->notifier(serviceRequestsProvider);
        QTRY_VERIFY(c->read(serviceRequestsProvider).kind() == ServiceRequestsState::Kind::Data);
        const QList<ServiceRequest> list = c->read(serviceRequestsProvider).value();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).id(), fresh_);
        QCOMPARE(list.at(1).id(), working);
        QCOMPARE(list.at(2).id(), done);
        QCOMPARE(list.at(0).serviceName(), "Сборка мебели");
        QCOMPARE(c->read(activeServiceRequestsCountProvider), 2);

        // The tab shows its ages from the backend's times.
        ServiceRequestsTabController tab;
        tab.attach(c.get());
        QCOMPARE(tab.active().size(), 2);
        QCOMPARE(tab.finished().size(), 1);
        QCOMPARE(tab.active().first().toMap().value("age").toString(), "59 мин назад");
        QCOMPARE(tab.active().at(1).toMap().value("age").toString(), "Вчера");

        QCoro::Task<> loading = requests->load();
        QCOMPARE(c->read(serviceRequestsProvider).kind(), ServiceRequestsState::Kind::Loading);
        QCOMPARE(c->read(activeServiceRequestsCountProvider), 0);
        run(std::move(loading));
        QCOMPARE(c->read(activeServiceRequestsCountProvider), 2);

        // A move through the tab: the button cannot send twice while the first runs.
        tab.move(fresh_, "accepted");
        QVERIFY(tab.isBusy(fresh_));
        tab.move(fresh_, "cancelled");
        QVERIFY(settle(tab));
        QCOMPARE(pgText("SELECT status FROM service_requests WHERE id = $1", {fresh_}), "accepted");
        QVERIFY(!tab.isBusy(fresh_));

        // Completing without a price or notes writes only the status and the time.
        QCOMPARE(tab.complete(working, "", ""), QString());
        QCOMPARE(tab.complete(working, "ещё раз", "100"), QString());  // busy: ignored
        QVERIFY(settle(tab));
        QCOMPARE(pgText("SELECT status || '|' || (completed_at IS NOT NULL) || '|' || notes || '|' || "
                        "coalesce(price_final::text, 'none') FROM service_requests WHERE id = $1",
                        {working}),
                 "completed|true|старая заметка|none");
        QCOMPARE(c->read(activeServiceRequestsCountProvider), 1);

        // With both: the price read with its comma, the notes exactly as typed.
        QVERIFY(tab.complete(fresh_, "x", "12abc").startsWith("Итоговая цена: "));
        QCOMPARE(pgText("SELECT status FROM service_requests WHERE id = $1", {fresh_}), "accepted");
        QCOMPARE(tab.complete(fresh_, "  ", "1500,5"), QString());
        QVERIFY(settle(tab));
        QCOMPARE(pgText("SELECT price_final || '|' || notes || '|' FROM service_requests WHERE id = $1", {fresh_}),
                 "1500.5|  |");
        QCOMPARE(c->read(activeServiceRequestsCountProvider), 0);
    }

    void onlyTheHundredNewest() {
        const Company co = newCompany();
        const QString service = addService(co.id, "Доставка");
        sql("INSERT INTO service_requests (id, company_id, service_id, status, created_at) "
            "SELECT gen_random_uuid()::text, $1, $2, 'pending', "
            "to_char(timestamp '2025-01-01 00:00' + make_interval(mins => n), 'YYYY-MM-DD\"T\"HH24:MI:SS.MS') "
            "FROM generate_series(1, 105) AS n",
            {co.id, service});
        Device device(co.id, co.client.get());
        device.offline = false;
        const QList<ServiceRequest> list = run(device.repository->getServiceRequests(co.id));
        QCOMPARE(list.size(), 100);
        QCOMPARE(list.first().createdAt(), QDateTime(QDate(2025, 1, 1), QTime(1, 45)));
        QCOMPARE(list.last().createdAt(), QDateTime(QDate(2025, 1, 1), QTime(0, 6)));
    }

    // A request of another company, or a role without the services permission: nothing changes and
    // the store says so.
    void changesNeedTheRightsOnTheBackend() {
        const Company co = newCompany();
        const Company other = newCompany();
        const QString theirs = addRequest(other.id, addService(other.id, "Чужая"), "pending", 5);
        const QString ours = addRequest(co.id, addService(co.id, "Наша"), "pending", 5);
        Device device(co.id, co.client.get());
        device.offline = false;
        auto c = services_test::scope(device, co.id);
        ServiceRequestsNotifier* requests = c->notifier(serviceRequestsProvider);
        QVERIFY(!run(requests->updateStatus(theirs, "cancelled")));
        QCOMPARE(pgText("SELECT status FROM service_requests WHERE id = $1", {theirs}), "pending");

        // A cashier (sales and clients only) of the company.
        const QString role = fresh();
        const QString cashier = fresh();
        sql("INSERT INTO roles (id, company_id, name, permissions) VALUES ($1, $2, 'Кассир', '{sales,clients}')",
            {role, co.id});
        sql("INSERT INTO employees (id, company_id, name, role_id, is_active) VALUES ($1, $2, 'Касса', $3, true)",
            {cashier, co.id, role});
        SupabaseClient cashierClient(QUrl(m_env.url), QString::fromUtf8(m_env.key));
        cashierClient.setSessionToken(QString::fromUtf8(m_env.tokenFor(co.id, cashier)));
        ServiceRepository cashierStore(&cashierClient);
        QVERIFY_THROWS_EXCEPTION(std::exception, run(cashierStore.updateServiceRequest(
                                                     ours, QJsonObject{{"status", "cancelled"}})));
        QCOMPARE(pgText("SELECT status FROM service_requests WHERE id = $1", {ours}), "pending");
        // With the permission the same change goes through, but not a change of the platform's columns.
        sql("UPDATE roles SET permissions = '{services}' WHERE id = $1", {role});
        run(cashierStore.updateServiceRequest(ours, QJsonObject{{"status", "accepted"}}));
        QCOMPARE(pgText("SELECT status FROM service_requests WHERE id = $1", {ours}), "accepted");
        QVERIFY_THROWS_EXCEPTION(std::exception, run(cashierStore.updateServiceRequest(
                                                     ours, QJsonObject{{"address", "другой"}})));
    }

    // A PNG picked in the editor is stored under a ".jpg" name as image/jpeg, a JPEG within 1024 px.
    void pickedPhotoGoesUpAsJpeg() {
        const Company co = newCompany();
        Device device(co.id, co.client.get());
        device.offline = false;
        auto c = services_test::scope(device, co.id);
        auto sub = c->listen(serviceListProvider, [](const ServiceListState&) {});
        QTemporaryDir dir;
        QImage png(2000, 1500, QImage::Format_ARGB32);
        png.fill(QColor(30, 120, 200, 180));
        QVERIFY(png.save(dir.filePath("shot.png"), "PNG"));

        EditServiceController editor(c.get(), std::nullopt);
        editor.galleryPicked(QUrl::fromLocalFile(dir.filePath("shot.png")));
        editor.setProperty("name", "С фото");
        editor.setProperty("price", "10");
        editor.save();
        QVERIFY(settle(editor, 20000));
        const QString url = device.value("SELECT image_url FROM services WHERE name = 'С фото'").toString();
        QVERIFY2(url.startsWith(m_env.url) && url.endsWith(".jpg"), qPrintable(url));

        QNetworkAccessManager nam;
        QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(url)));
        QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->rawHeader("Content-Type"), QByteArray("image/jpeg"));
        QByteArray bytes = reply->readAll();
        reply->deleteLater();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage stored = reader.read();
        QCOMPARE(stored.size(), QSize(1024, 768));
    }
};

QTEST_MAIN(TestServiceBackend)
#include "tst_service_backend.moc"
