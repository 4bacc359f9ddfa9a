// Payment methods against velkaro-backend with its PostgreSQL and a real local database: changes reach
// the backend through the write queue, and a sign-in's seeding leaves methods whose changes still
// wait in the queue as they are locally.

#include "data/backend/supabase.h"
#include "data/inventory_repository.h"
#include "data/payment_methods_repository.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "inventory/inventory_test_support.h"
#include "providers/payment_methods_provider.h"
#include "src/pg.h"
#include "support/backend_env.h"
#include "support/backend_session.h"
#include "support/pg_rows.h"

#include <QTest>
#include <QUuid>

#include <memory>

using namespace velkaro;
using inventory_test::LocalDb;
using inventory_test::run;
using velkaro::backend::PgConnection;

// Plays a device against a running backend and looks at both ends: a Device makes its changes
// through the notifier, and a direct PostgreSQL connection shows what arrived. Each test creates a
// company with two methods on the backend, seeds the device from it, makes changes, flushes the
// queue and compares rows. Tests share one backend database, so ids carry the test's name and a
// suffix for the run.
class TestPaymentMethodsSync : public QObject {
    Q_OBJECT

    test::BackendEnv m_env;
    // Goes past the backend's API, so a test can check stored rows, or change them, without using
    // the client under test.
    std::unique_ptr<PgConnection> m_pg;
    QString m_run;

    // Gives "name-suffix", which keeps the rows of repeated runs on the same database apart.
    QString id(const QString& name) const { return name + QLatin1Char('-') + m_run; }

    // A failed statement is recorded as a failure of the running test.
    void sql(const QByteArray& text, const QStringList& params = {}) {
        QVERIFY(test::pgExec(*m_pg, text, params));
    }
    QString pgText(const QByteArray& text, const QStringList& params) {
        return test::pgText(*m_pg, text, params);
    }
    QStringList pgColumn(const QByteArray& text, const QStringList& params) {
        return test::pgColumn(*m_pg, text, params);
    }

    // One signed-in device of a company of its own: the backend client (answering only while online),
    // the local database, the write queue and the stores.
    struct Device {
        QString company;
        // Carries the real requests; client, below, hands its own to this one while online.
        std::unique_ptr<SupabaseClient> direct;
        std::unique_ptr<SupabaseClient> client;
        // Read at every request, so a test can cut or restore the connection at any point.
        bool offline = false;
        LocalDb local;
        // From here each member is built on ones declared above it, so destruction in reverse
        // order takes the users away first.
        std::unique_ptr<SupabaseSync> sync;
        std::unique_ptr<SyncOutbox> outbox;
        std::unique_ptr<InventoryRepository> seeding;
        std::shared_ptr<PaymentMethodsRepository> repository;
        std::unique_ptr<PaymentMethodsNotifier> methods;

        Device(const test::BackendEnv& env, const QString& companyId, const QString& employeeId)
            : company(companyId) {
            const QString token = QString::fromUtf8(test::sessionToken(env, companyId, employeeId));
            direct = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
            direct->setSessionToken(token);
            client = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
            client->setSessionToken(token);
            // The callback captures this, so a Device must stay at one address; device() therefore
            // returns it by pointer.
            client->setTransport([this](HttpRequest request) -> QCoro::Task<HttpResponse> {
                // Status 0 with an error text stands for a server that gave no answer. The request
                // never leaves the device.
                if (offline) co_return HttpResponse{0, QStringLiteral("Connection refused"), {}, {}};
                HttpResponse response = co_await direct->send(std::move(request));
                co_return response;
            });
            // Sync and seeding both use the switchable client, so offline stops both.
            sync = std::make_unique<SupabaseSync>(client.get());
            outbox = std::make_unique<SyncOutbox>(local.get(), sync.get());
            outbox->setCompany(companyId);
            seeding = std::make_unique<InventoryRepository>(client.get(), local.get(), outbox.get());
            repository = std::make_shared<PaymentMethodsRepository>(local.get(), outbox.get());
            methods = std::make_unique<PaymentMethodsNotifier>(repository);
        }
        // Work still under way uses the members, so it has to end before they are destroyed.
        ~Device() { settle(); }

        // Lets a scheduled flush begin, then waits until neither a flush nor a load of the list is
        // running. It says nothing about success: offline, the changes are still pending
        // afterwards.
        void settle() {
            QTest::qWait(1);
            QTRY_VERIFY(!outbox->isFlushing());
            QTRY_VERIFY(methods->state().kind() != PaymentMethodsState::Kind::Loading);
        }
        void flush() {
            // Ends a flush that a change may have started, so the one asked for below does not
            // meet it halfway.
            settle();
            run(outbox->flush());
        }
        // Counts undelivered rows of any table, so 0 means the whole queue has been delivered.
        int pending() {
            return local.value("SELECT count(*) FROM sync_outbox WHERE synced_at IS NULL").toInt();
        }
        // Loads the list from the local database before reading it, so it reports what is stored.
        // This also leaves the notifier with a loaded list, which some tests call it for. A failed
        // load gives an empty list.
        QStringList names() {
            run(methods->loadMethods(company));
            QStringList out;
            for (const PaymentMethod& m : methods->state().valueOr({}))
                out << m.name() + (m.isActive() ? QString() : QStringLiteral(" (off)"));
            return out;
        }
        QString idOf(const QString& name) {
            return local.value("SELECT id FROM payment_methods WHERE name = ?", {name}).toString();
        }
        void save(std::optional<QString> methodId, bool active, const QString& name,
                  std::optional<QString> qr = {}) {
            run(methods->saveMethod(company, std::move(methodId), active, name, std::move(qr)));
            // Waits for the reload and for any flush the change set off, so the next step starts
            // from rest.
            settle();
        }
    };

    // A company with two methods on the backend, older than anything made on the device.
    std::unique_ptr<Device> device() {
        // The test's own name goes into the company id, so tests do not see each other's rows.
        const QString company = id(QString::fromLatin1(QTest::currentTestFunction()));
        [&] {
            sql("INSERT INTO companies (id, title, name) VALUES ($1, 'Тест', 'Тест')", {company});
            // $2, the company, serves both rows. One method has a QR image and one has none, and
            // their times lie a day apart, which fixes their order.
            sql("INSERT INTO payment_methods (id, company_id, name, is_active, qr_image_url, created_at, "
                "updated_at) "
                "VALUES ($1, $2, 'Мбанк', true, NULL, '2025-01-01T10:00:00.000000', "
                "'2025-01-01T10:00:00.000000'), "
                "($3, $2, 'О!Деньги', true, 'https://cdn.example/qr/o.png', '2025-01-02T10:00:00.000000', "
                "'2025-01-02T10:00:00.000000')",
                {company + "-mbank", company, company + "-odengi"});
        }();
        auto d = std::make_unique<Device>(m_env, company, company + "-e1");
        // The device starts with the backend's two methods in its local database.
        run(d->seeding->seedLocalDbFromSupabase(company));
        return d;
    }
    QString backendRow(const QString& methodId) {
        return pgText(
            "SELECT name || '|' || is_active::text || '|' || coalesce(qr_image_url, '-') || '|' || "
            "created_at || '|' || updated_at FROM payment_methods WHERE id = $1",
            {methodId});
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        m_env = test::BackendEnv::fromEnvironment();
        // Id128 gives 32 hex digits without dashes; the first 12 precede the fixed version digit,
        // so they are all random.
        m_run = QUuid::createUuid().toString(QUuid::Id128).left(12);
        m_pg = std::make_unique<PgConnection>(m_env.pgUri);
        QString error;
        QVERIFY2(m_pg->connect(&error), qPrintable(error));
    }

    void newMethodArrivesLastWithEqualTimes() {
        auto d = device();
        QCOMPARE(d->names(), (QStringList{"Мбанк", "О!Деньги"}));
        d->save(std::nullopt, true, "Элсом", QStringLiteral("https://cdn.example/qr/elsom.png"));
        QCOMPARE(d->names(), (QStringList{"Мбанк", "О!Деньги", "Элсом"}));
        const QString methodId = d->idOf("Элсом");
        const Row local = d->local.rows("SELECT * FROM payment_methods WHERE id = ?", {methodId}).first();
        QCOMPARE(local.value("created_at"), local.value("updated_at"));
        d->flush();
        QCOMPARE(d->pending(), 0);
        // %1 occurs twice and takes the local created_at both times: the backend must hold the
        // device's time in both columns, not one of its own.
        QCOMPARE(backendRow(methodId), QStringLiteral("Элсом|true|https://cdn.example/qr/elsom.png|%1|%1")
                                           .arg(local.value("created_at").toString()));
        QCOMPARE(pgText("SELECT company_id FROM payment_methods WHERE id = $1", {methodId}), d->company);
    }

    void editKeepsItsPlaceAndArrives() {
        auto d = device();
        const QString methodId = d->idOf("Мбанк");
        d->save(methodId, true, "MBank QR", QStringLiteral("https://cdn.example/qr/mbank.png"));
        QCOMPARE(d->names(), (QStringList{"MBank QR", "О!Деньги"}));
        d->flush();
        QCOMPARE(d->pending(), 0);
        const QString updatedAt =
            d->local.value("SELECT updated_at FROM payment_methods WHERE id = ?", {methodId}).toString();
        // The creation time is still the one the backend was given at the start, while the time of
        // change is the one the device wrote.
        QCOMPARE(backendRow(methodId),
                 "MBank QR|true|https://cdn.example/qr/mbank.png|2025-01-01T10:00:00.000000|" + updatedAt);
    }

    // Made, changed and deleted while the backend cannot be reached; a sign-in's seeding in between
    // neither drops, overwrites nor brings back any of it, and the queue then delivers all three.
    void offlineChangesSurviveASeedingAndArrive() {
        auto d = device();
        // Set only after device() has seeded, since seeding needs the backend.
        d->offline = true;
        d->save(std::nullopt, true, "Элсом");
        d->save(d->idOf("Мбанк"), false, "Мбанк (старый)");
        run(d->methods->deleteMethod(d->idOf("О!Деньги")));
        // deleteMethod was called directly, without the wait that save() includes.
        d->settle();
        // One row for each method touched: a new one, an edited one and a deleted one.
        QCOMPARE(d->pending(), 3);

        d->offline = false;
        run(d->seeding->seedLocalDbFromSupabase(d->company));
        // At this point the backend still has Мбанк under its old name, has О!Деньги and lacks
        // Элсом, so taking its rows as they are would undo all three changes.
        QCOMPARE(d->names(), (QStringList{"Мбанк (старый) (off)", "Элсом"}));

        d->flush();
        QCOMPARE(d->pending(), 0);
        // Мбанк keeps its creation time of January 2025 and so stays ahead of Элсом, made during
        // the test.
        QCOMPARE(pgColumn("SELECT name || '|' || is_active::text FROM payment_methods WHERE company_id = $1 "
                          "ORDER BY created_at",
                          {d->company}),
                 (QStringList{"Мбанк (старый)|false", "Элсом|true"}));
        // Delivered, the backend's rows are taken again and agree.
        run(d->seeding->seedLocalDbFromSupabase(d->company));
        QCOMPARE(d->names(), (QStringList{"Мбанк (старый) (off)", "Элсом"}));
    }

    // Without queued changes the seeding takes the backend's rows, as another device changed them.
    void seedingTakesTheBackendsRowsOtherwise() {
        auto d = device();
        // Written straight to PostgreSQL, so the device's queue knows nothing of it.
        sql("UPDATE payment_methods SET name = 'Мбанк Бизнес' WHERE id = $1", {d->company + "-mbank"});
        run(d->seeding->seedLocalDbFromSupabase(d->company));
        QCOMPARE(d->names(), (QStringList{"Мбанк Бизнес", "О!Деньги"}));
    }

    void switchedOffStaysListedAndArrives() {
        auto d = device();
        const QString methodId = d->idOf("О!Деньги");
        // Called for its load: the switch is then checked in a list the notifier already holds.
        d->names();
        run(d->methods->toggleStatus(methodId, false));
        // Reads the state as toggleStatus left it, with no reload in between.
        QCOMPARE(describeState(d->methods->state()), "Мбанк, О!Деньги (off)");
        d->flush();
        QCOMPARE(d->pending(), 0);
        // Only the flag is sent: the backend's time of change stays.
        QCOMPARE(backendRow(methodId),
                 "О!Деньги|false|https://cdn.example/qr/"
                 "o.png|2025-01-02T10:00:00.000000|2025-01-02T10:00:00.000000");
        run(d->methods->toggleStatus(methodId, true));
        d->flush();
        QCOMPARE(pgText("SELECT is_active::text FROM payment_methods WHERE id = $1", {methodId}), "true");
    }

    void deleteArrives() {
        auto d = device();
        const QString methodId = d->idOf("Мбанк");
        d->names();
        run(d->methods->deleteMethod(methodId));
        // The method leaves the loaded list at once, before the backend has been asked to flush
        // anything here.
        QCOMPARE(describeState(d->methods->state()), "О!Деньги");
        d->flush();
        QCOMPARE(d->pending(), 0);
        QCOMPARE(backendRow(methodId), "<none>");
        // Once the delete has been delivered, another seeding must not bring the method back.
        run(d->seeding->seedLocalDbFromSupabase(d->company));
        QCOMPARE(d->names(), (QStringList{"О!Деньги"}));
    }

private:
    // Reads the state it is given without loading, unlike Device::names(). A loading or failed
    // state gives "", which cannot match the lists expected here.
    static QString describeState(const PaymentMethodsState& state) {
        QStringList out;
        for (const PaymentMethod& m : state.valueOr({}))
            out << m.name() + (m.isActive() ? QString() : QStringLiteral(" (off)"));
        return out.join(QStringLiteral(", "));
    }
};

// A core application is enough: its event loop drives the network replies, the coroutines and the
// waits.
QTEST_GUILESS_MAIN(TestPaymentMethodsSync)
#include "tst_payment_methods_sync.moc"
