#pragma once
// A shop of one test on velkaro-backend: a company with its owner's login and one warehouse (on the
// backend and in a local database of the test's own), the application's root signed in as the
// owner in that warehouse, a geocoder on loopback whose answers the test holds and releases, and a
// record of the backend requests the root's client sends (which the test can make fail).
//
//   ShopFixture shop;  shop.open();  if (QTest::currentTestFailed()) return;
//   shop.geo.answer = [](auto&) { return std::pair{200, reverseBody("ул. Тест, 1, Бишкек")}; };
//   shop.failPath = "/warehouse_store_categories";  shop.failMethod = "POST";

#include "app/app_root.h"
#include "data/backend/supabase.h"
#include "data/power_sync_db.h"
#include "data/sync/sync_outbox.h"
#include "providers/auth_provider.h"
#include "support/backend_env.h"
#include "support/pg_rows.h"
#include "support/run_task.h"
#include "support/test_root.h"
#include "utils/snack_bar.h"

#include <qcorotimer.h>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QUuid>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

namespace shop_test {

struct GeoRequest {
    QString path;
    QUrlQuery query;
};

inline QByteArray reverseBody(const QString& displayName) {
    return QJsonDocument(QJsonObject{{"display_name", displayName}}).toJson(QJsonDocument::Compact);
}

// A loopback geocoder: `answer` gives status and body; with `holding` on, requests wait for release().
class GeoServer : public QObject {
public:
    std::function<std::pair<int, QByteArray>(const GeoRequest&)> answer = [](const GeoRequest&) {
        return std::pair<int, QByteArray>{404, {}};
    };
    QList<GeoRequest> requests;
    bool holding = false;

    GeoServer() {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onRead(socket); });
            }
        });
        if (!m_server.listen(QHostAddress::LocalHost, 0)) qWarning("the test geocoder could not listen");
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/geo").arg(m_server.serverPort())); }
    int held() const { return int(m_held.size()); }
    void release(int index) {
        const Held h = m_held.takeAt(index);
        reply(h.socket, h.request);
    }

private:
    struct Held {
        QPointer<QTcpSocket> socket;
        GeoRequest request;
    };
    void onRead(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        const QUrl target(QString::fromLatin1(buffer.split('\n').value(0).split(' ').value(1)));
        const GeoRequest r{target.path(), QUrlQuery(target)};
        requests << r;
        if (holding)
            m_held << Held{socket, r};
        else
            reply(socket, r);
    }
    void reply(const QPointer<QTcpSocket>& socket, const GeoRequest& r) {
        if (!socket) return;
        const auto [status, body] = answer(r);
        socket->write("HTTP/1.1 " + QByteArray::number(status) +
                      " X\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Held> m_held;
};

struct SentRequest {
    QByteArray method;
    QString path;
    QString query;
    QByteArray body;
};

struct ShopFixture {
    velkaro::test::BackendEnv env;
    std::unique_ptr<velkaro::backend::PgConnection> pg;
    QString run = QUuid::createUuid().toString(QUuid::Id128).left(12);
    QString company = "co-" + run;
    QString warehouse = "w-" + run;
    QTemporaryDir dir;
    GeoServer geo;
    std::unique_ptr<velkaro::SupabaseClient> wire;
    std::unique_ptr<velkaro::AppRoot> root;
    QList<SentRequest> sent;
    QString failPath;      // requests to a path ending so fail as if the network were down
    QByteArray failMethod; // ... only with this method, when set
    QString holdPath;      // requests to a path ending so wait, after their answer, until `released`
    bool released = false;

    QString owner() const { return "owner-" + company; }
    vx::ProviderContainer& c() { return root->container(); }
    velkaro::PowerSyncDb& db() { return *c().read(velkaro::powerSyncDbProvider); }

    void sql(const QByteArray& text, const QStringList& params = {}) {
        QVERIFY(velkaro::test::pgExec(*pg, text, params));
    }
    QString pgText(const QByteArray& text, const QStringList& params = {}) {
        return velkaro::test::pgText(*pg, text, params);
    }
    QStringList pgColumn(const QByteArray& text, const QStringList& params = {}) {
        return velkaro::test::pgColumn(*pg, text, params);
    }
    void exec(const QString& text, const QVariantList& params = {}) { runTask(db().execute(text, params)); }
    QList<SentRequest> sentTo(const QString& table, const QByteArray& method = {}) const {
        QList<SentRequest> out;
        for (const SentRequest& s : sent)
            if (s.path.endsWith("/" + table) && (method.isEmpty() || s.method == method)) out << s;
        return out;
    }
    QString snackMessage() { return c().read(velkaro::snackBarServiceProvider)->message(); }

    // The company with its owner's login and the warehouse; `address` and the coordinates may be
    // null (a null QString is SQL NULL).
    void create(const QString& address = {}, const QString& lat = {}, const QString& lon = {}) {
        env = velkaro::test::BackendEnv::fromEnvironment();
        pg = std::make_unique<velkaro::backend::PgConnection>(env.pgUri);
        QString error;
        QVERIFY2(pg->connect(&error), qPrintable(error));
        sql("INSERT INTO companies (id, title, name) VALUES ($1, 'Тест', 'Тест')", {company});
        sql("INSERT INTO velkaro_private.owner_credentials (company_id, login, password_hash) VALUES ($1, $1, '-')",
            {company});
        sql("INSERT INTO warehouses (id, organization_id, name, address, latitude, longitude) "
            "VALUES ($1, $2, 'Склад', $3, $4::float8, $5::float8)",
            {warehouse, company, address, lat, lon});
    }

    // The root signed in as the owner in the warehouse; its backend requests are recorded.
    void open(const QString& warehouseId = QStringLiteral("<the warehouse>")) {
        velkaro::AppConfig config;
        config.backendUrl = QUrl(env.url);
        config.backendKey = QString::fromUtf8(env.key);
        config.geocodingUrl = geo.url();
        config.tileUrl = QUrl(QStringLiteral("http://127.0.0.1:9/tiles/"));
        root = testing::makeRoot(dir.filePath("velkaro.db"), {}, config);
        const QString token = QString::fromUtf8(env.tokenFor(company, owner()));
        wire = std::make_unique<velkaro::SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
        wire->setSessionToken(token);
        ShopFixture* self = this;
        c().read(velkaro::supabaseClientProvider)->setTransport([self](velkaro::HttpRequest request)
                                                                    -> QCoro::Task<velkaro::HttpResponse> {
            const QString path = request.url.path();
            self->sent << SentRequest{request.method, path, QUrlQuery(request.url).toString(QUrl::FullyDecoded),
                                      request.body};
            if (!self->failPath.isEmpty() && path.endsWith(self->failPath) &&
                (self->failMethod.isEmpty() || self->failMethod == request.method))
                co_return velkaro::HttpResponse{0, QStringLiteral("network down"), {}, {}};
            const bool hold = !self->holdPath.isEmpty() && path.endsWith(self->holdPath);
            velkaro::HttpResponse response = co_await self->wire->send(request);
            while (hold && !self->released) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return response;
        });
        exec("INSERT INTO warehouses (id, organization_id, name) VALUES (?, ?, 'Склад')", {warehouse, company});
        const QString selected = warehouseId == QStringLiteral("<the warehouse>") ? warehouse : warehouseId;
        const QJsonObject session{
            {"company", QJsonObject{{"id", company}, {"title", "Тест"}, {"created_at", "2025-01-01T00:00:00.000"}, {"updated_at", "2025-01-01T00:00:00.000"}}},
            {"mode", "owner"},
            {"warehouses", QJsonArray{QJsonObject{{"id", warehouse}, {"company_id", company}, {"name", "Склад"}}}},
            {"warehouseId", selected.isEmpty() ? QJsonValue() : QJsonValue(selected)},
            {"token", token},
            {"expiresAt", double(QDateTime::currentSecsSinceEpoch() + 3600)}};
        c().read(velkaro::secureStoreProvider)
            ->write(QString::fromLatin1(velkaro::AuthNotifier::kStoredSessionKey),
                    QString::fromUtf8(QJsonDocument(session).toJson(QJsonDocument::Compact)));
        runTask(c().notifier(velkaro::authProvider)->initialized());
        c().read(velkaro::syncOutboxProvider)->setCompany(company);
    }

    // Pushes the write queue; every row must have reached the backend.
    void flush() {
        velkaro::SyncOutbox* outbox = c().read(velkaro::syncOutboxProvider);
        QTRY_VERIFY(!outbox->isFlushing());
        runTask(outbox->flush());
        QTRY_VERIFY(!outbox->isFlushing());
        const velkaro::Row left =
            runTask(db().get("SELECT count(*) AS n, group_concat(last_error) AS errors FROM sync_outbox "
                             "WHERE synced_at IS NULL"));
        QVERIFY2(left.value("n").toInt() == 0, qPrintable(left.value("errors").toString()));
    }

    void close() {
        if (!root) return;
        QTRY_VERIFY(!c().read(velkaro::syncOutboxProvider)->isFlushing());
        root.reset();
    }
};

}  // namespace shop_test
