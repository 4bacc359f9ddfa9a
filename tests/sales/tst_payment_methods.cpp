// The company's payment methods over a real database file: the list's order and states, edits in
// place, the queue rows every change leaves for the backend, unreadable rows, and the provider's
// company rule.

#include "data/inventory_repository.h"
#include "data/payment_methods_repository.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "inventory/inventory_test_support.h"
#include "providers/auth_provider.h"
#include "providers/payment_methods_provider.h"
#include "providers/payment_methods_repository_provider.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <stdexcept>

using namespace velkaro;
using inventory_test::LocalDb;
using inventory_test::run;

namespace {

// Stands in for the signed-in company and starts with none. The provider test overrides
// currentCompanyProvider to watch it, so a setState here acts as a sign-in, a switch of company or
// a sign-out.
const vx::StateProvider<std::optional<Company>> testCompany{
    "testCompany", [](vx::Ref&) { return std::optional<Company>(); }};

// The id doubles as the title, so two calls with "c1" give separate objects with the same
// contents.
Company company(const QString& id) {
    Company::Data d;
    d.id = id;
    d.title = id;
    return Company(std::move(d));
}

// Folds a state into one string, so a single comparison checks its kind, the order, the names and
// the active flags. A loaded list with Мбанк on and Элсом off gives "Мбанк, Элсом (off)". A loaded
// but empty list gives "", which stays distinct from "loading" and "error".
QString describe(const PaymentMethodsState& state) {
    switch (state.kind()) {
        case PaymentMethodsState::Kind::Loading:
            return QStringLiteral("loading");
        case PaymentMethodsState::Kind::Error:
            return QStringLiteral("error");
        case PaymentMethodsState::Kind::Data:
            // Leaves the switch, so value() is read only when the state holds data.
            break;
    }
    QStringList names;
    for (const PaymentMethod& m : state.value())
        names << m.name() + (m.isActive() ? QString() : QStringLiteral(" (off)"));
    return names.join(QStringLiteral(", "));
}

}  // namespace

// Drives the notifier as the screens would and then checks the result twice: in the state it
// publishes, through list(), and in the stored rows, through row() and queue(). init() builds a
// new database, repository and notifier for each test, so no test depends on rows left by another.
class TestPaymentMethods : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalDb> m_local;
    // Shared because the notifier uses it, the provider test hands it to a container, and
    // deleteRemovesIt puts a second notifier over the same one.
    std::shared_ptr<PaymentMethodsRepository> m_repository;
    std::unique_ptr<PaymentMethodsNotifier> m_notifier;
    // The time last handed out by the repository's clock; init() sets it up to move on with each
    // reading.
    QDateTime m_now;

    QString list() { return describe(m_notifier->state()); }
    void load(const QString& companyId = QStringLiteral("c1")) { run(m_notifier->loadMethods(companyId)); }
    // After a save, once its reload has ended.
    void save(std::optional<QString> id, bool active, const QString& name, std::optional<QString> qr = {}) {
        run(m_notifier->saveMethod(QStringLiteral("c1"), std::move(id), active, name, std::move(qr)));
        // An error ends this wait as well, so a failed reload shows up in the caller's comparison
        // of list() and not as a timeout here.
        QTRY_VERIFY(m_notifier->state().kind() != PaymentMethodsState::Kind::Loading);
    }
    // Searches by name across companies, so a test has to keep its names distinct for the answer
    // to be definite.
    QString idOf(const QString& name) {
        return m_local->value("SELECT id FROM payment_methods WHERE name = ?", {name}).toString();
    }
    Row row(const QString& id) {
        return m_local->rows("SELECT * FROM payment_methods WHERE id = ?", {id}).value(0);
    }
    // "operation key=value ..." of the pending queue rows, oldest first.
    QStringList queue() {
        QStringList out;
        // Delivered rows have synced_at set and drop out here; seq gives the order in which the
        // rest were queued.
        for (const Row& r : m_local->rows("SELECT operation, payload FROM sync_outbox WHERE table_name = "
                                          "'payment_methods' AND synced_at IS NULL ORDER BY seq")) {
            const QJsonObject payload =
                QJsonDocument::fromJson(r.value("payload").toString().toUtf8()).object();
            // QJsonObject returns its keys sorted, so the expected strings name the columns
            // alphabetically, whatever order the payload was written in. Values are left out
            // because ids and times differ from run to run.
            QStringList keys = payload.keys();
            out << r.value("operation").toString() + u' ' + keys.join(u',');
        }
        return out;
    }

private slots:
    void init() {
        m_local = std::make_unique<LocalDb>();
        m_repository = std::make_shared<PaymentMethodsRepository>(m_local->get(), m_local->queue());
        m_now = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        // The clock steps a minute before it answers: the first reading is 09:01, the second
        // 09:02. Two readings therefore never agree, which lets a test tell one reading from two.
        m_repository->setClock([this] {
            m_now = m_now.addSecs(60);
            return m_now;
        });
        m_notifier = std::make_unique<PaymentMethodsNotifier>(m_repository);
    }
    void cleanup() {
        // Released from the user to the used: the notifier works on the repository, and the
        // repository was built on the database and queue of m_local.
        m_notifier.reset();
        m_repository.reset();
        m_local.reset();
    }

    void newMethodComesLastWithEqualTimes() {
        // The row of c2 is the oldest of the two, so it would come first in the list if the load
        // did not keep to its own company.
        m_local->exec(
            "INSERT INTO payment_methods (id, company_id, name, is_active, created_at, updated_at) VALUES "
            "('m-old', 'c1', 'Мбанк', 1, '2025-01-05T10:00:00.000000', '2025-01-05T10:00:00.000000'), "
            "('m-other', 'c2', 'Чужой', 1, '2024-01-01T10:00:00.000000', '2024-01-01T10:00:00.000000')");
        load();
        QCOMPARE(list(), "Мбанк");
        save(std::nullopt, true, "Элсом", "https://cdn.example/qr/elsom.png");
        QCOMPARE(list(), "Мбанк, Элсом");
        const Row created = row(idOf("Элсом"));
        // The form of a random (version 4) UUID in lower case without braces: the third group
        // starts with 4, the fourth with 8, 9, a or b.
        QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(created.value("id").toString())
                    .hasMatch());
        // Both columns must come from one reading of the clock; a second reading would put them 60
        // seconds apart.
        QCOMPARE(created.value("created_at"), created.value("updated_at"));
        QCOMPARE(created.value("created_at").toString(), "2026-03-01T09:01:00.000000");
        QCOMPARE(created.value("qr_image_url").toString(), "https://cdn.example/qr/elsom.png");
        QCOMPARE(created.value("is_active").toInt(), 1);
        // Two made within the same moment keep the order in which they were made.
        m_repository->setClock([] { return QDateTime(QDate(2026, 3, 2), QTime(8, 0)); });
        save(std::nullopt, true, "Карта Visa");
        save(std::nullopt, false, "Бартер");
        // Бартер sorts before Карта Visa by name and shares its time, so neither the name nor the
        // time alone would explain this order.
        QCOMPARE(list(), "Мбанк, Элсом, Карта Visa, Бартер (off)");
    }

    void editKeepsItsPlace() {
        save(std::nullopt, true, "Мбанк");
        save(std::nullopt, true, "Элсом");
        // Taken before the edit, since the old name no longer finds the row afterwards.
        const QString id = idOf("Мбанк");
        const QString createdAt = row(id).value("created_at").toString();
        save(id, true, "MBank QR", "https://cdn.example/qr/mbank.png");
        QCOMPARE(list(), "MBank QR, Элсом");
        QCOMPARE(row(id).value("created_at").toString(), createdAt);
        // Comparing text is enough here: the times have a fixed width with the largest unit first,
        // so they sort as they follow in time. The method was created at 09:01 and the edit reads
        // the clock later.
        QVERIFY(row(id).value("updated_at").toString() > createdAt);
        QCOMPARE(row(id).value("qr_image_url").toString(), "https://cdn.example/qr/mbank.png");
        // Removing the QR image stores none.
        save(id, true, "MBank QR", std::nullopt);
        // Checks for SQL NULL, which an empty string would not satisfy.
        QVERIFY(row(id).value("qr_image_url").isNull());
    }

    void switchingOffKeepsItListed() {
        save(std::nullopt, true, "Мбанк");
        save(std::nullopt, true, "Элсом");
        save(std::nullopt, true, "О!Деньги");
        const QString id = idOf("Элсом");
        // No load() follows before list() is compared, so the state must already show the switch
        // when toggleStatus ends.
        run(m_notifier->toggleStatus(id, false));
        QCOMPARE(list(), "Мбанк, Элсом (off), О!Деньги");
        QStringList offered;
        // The choice offered for a payment leaves out what is switched off, while the list above
        // still shows it.
        for (const PaymentMethod& m : paymentMethodsInUse(m_notifier->state())) offered << m.name();
        QCOMPARE(offered, (QStringList{"Мбанк", "О!Деньги"}));
        // The database's own UTC clock stamps a switch.
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(row(id).value("updated_at").toString())
                    .hasMatch());
        run(m_notifier->toggleStatus(id, true));
        QCOMPARE(list(), "Мбанк, Элсом, О!Деньги");
        // Reads the rows again, to prove that the database agrees with what the state showed after
        // the two switches.
        load();
        QCOMPARE(list(), "Мбанк, Элсом, О!Деньги");
    }

    void deleteRemovesIt() {
        save(std::nullopt, true, "Мбанк");
        save(std::nullopt, true, "Элсом");
        run(m_notifier->deleteMethod(idOf("Мбанк")));
        QCOMPARE(list(), "Элсом");
        QCOMPARE(m_local->value("SELECT count(*) FROM payment_methods").toInt(), 1);
        // While the list is not loaded the state stays as it is; the next load no longer has it.
        const QString id = idOf("Элсом");
        // A new notifier starts in the loading state, which gives a delete with no list to take
        // the method from.
        m_notifier = std::make_unique<PaymentMethodsNotifier>(m_repository);
        run(m_notifier->deleteMethod(id));
        QCOMPARE(list(), "loading");
        load();
        // Empty and no longer "loading": the load succeeded and the row is gone.
        QCOMPARE(list(), "");
    }

    void unknownIdsChangeNothing() {
        save(std::nullopt, true, "Мбанк");
        // An id that matches no row must not turn the save into an insert; only a save without an
        // id adds a method.
        save(QStringLiteral("nope"), false, "Призрак");
        run(m_notifier->toggleStatus(QStringLiteral("nope"), false));
        run(m_notifier->deleteMethod(QStringLiteral("nope")));
        QCOMPARE(list(), "Мбанк");
        // Counts across companies, so a stray row that the list of c1 would hide is noticed too.
        QCOMPARE(m_local->value("SELECT count(*) FROM payment_methods").toInt(), 1);
    }

    // Each value is a piece of SQL, not a string to bind, so that the cases can differ in type:
    // integer, NULL, text and real. An integer always loads, and 1 alone means active.
    void unreadableRowsFailTheLoad_data() {
        QTest::addColumn<QString>("isActive");  // SQL
        QTest::addColumn<QString>("expected");
        QTest::newRow("1 is active") << "1"
                                     << "Мбанк";
        QTest::newRow("another integer is inactive") << "2"
                                                     << "Мбанк (off)";
        QTest::newRow("0 is inactive") << "0"
                                       << "Мбанк (off)";
        QTest::newRow("NULL") << "NULL"
                              << "error";
        QTest::newRow("text") << "'yes'"
                              << "error";
        QTest::newRow("real") << "1.5"
                              << "error";
    }
    // One unreadable row fails the load as a whole: the expected result is "error", not a list
    // that silently lacks the method.
    void unreadableRowsFailTheLoad() {
        QFETCH(QString, isActive);
        QFETCH(QString, expected);
        // Starts from a list that has loaded, so a later "error" has to replace good data.
        load();
        QCOMPARE(list(), "");
        m_local->exec(
            "INSERT INTO payment_methods (id, company_id, name, is_active, created_at) VALUES "
            "('m1', 'c1', 'Мбанк', " +
            isActive + ", '2025-01-01')");
        load();
        QCOMPARE(list(), expected);
    }

    // A repository over the local database is never built without the write queue, so no write can
    // stay local by mistake; one over the backend only has nothing to queue.
    void aRepositoryOverTheDatabaseNeedsTheQueue() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PaymentMethodsRepository(m_local->get(), nullptr));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, InventoryRepository(nullptr, m_local->get(), nullptr));
        // These two only have to be built: an exception from either constructor would fail the
        // test.
        const InventoryRepository backendOnly(nullptr);
        const PaymentMethodsRepository queued(m_local->get(), m_local->queue());
    }

    void everyChangeIsQueuedWithItsRow() {
        // The sync has no client, and the changes pass through an outbox built on it here, so they
        // can be read back while still pending. The three are declared in order of use and go away
        // in reverse.
        SupabaseSync sync(nullptr);
        SyncOutbox outbox(m_local->get(), &sync);
        PaymentMethodsRepository repository(m_local->get(), &outbox);
        const QString id = run(repository.createMethod("c1", "Мбанк", true, std::nullopt));
        QVERIFY(
            run(repository.updateMethod(id, "MBank", false, QStringLiteral("https://cdn.example/qr.png"))));
        QVERIFY(run(repository.setActive(id, true)));
        // Reports that no row matched, and adds nothing to the queue compared next.
        QVERIFY(!run(repository.setActive("nope", true)));
        // Three successful calls leave two rows: the create queues every column, and the switch
        // merges into the edit's update instead of adding a third row.
        QCOMPARE(queue(),
                 (QStringList{"upsert company_id,created_at,id,is_active,name,qr_image_url,updated_at",
                              "update id,is_active,name,qr_image_url,updated_at"}));
        // A switch joins the pending update, which keeps the edit's columns.
        const QJsonObject update =
            QJsonDocument::fromJson(
                m_local->value("SELECT payload FROM sync_outbox WHERE operation = 'update'")
                    .toString()
                    .toUtf8())
                .object();
        // The edit had set this to false; the later switch wins, while the name below still comes
        // from the edit.
        QCOMPARE(update.value("is_active"), QJsonValue(true));
        QCOMPARE(update.value("name"), QJsonValue("MBank"));
        QVERIFY(run(repository.deleteMethod(id)));
        QCOMPARE(queue().last(), "delete id");
        // Runs the event loop once so that a flush which is only scheduled can begin, then waits
        // for it to end, because outbox and sync are destroyed on return.
        QTest::qWait(1);
        QTRY_VERIFY(!outbox.isFlushing());
    }

    // Without a company the list is empty at once (no query could be answered synchronously, and this
    // repository has no database to ask); another company builds a fresh list, nothing else does.
    void providerFollowsTheCompany() {
        m_local->exec(
            "INSERT INTO payment_methods (id, company_id, name, is_active, created_at) VALUES "
            "('m1', 'c1', 'Мбанк', 1, '2025-01-01'), ('m2', 'c2', 'Элсом', 1, '2025-01-01')");
        vx::ProviderContainer noDb(
            {currentCompanyProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testCompany); }),
             paymentMethodsRepositoryProvider.overrideWithValue(
                 std::make_shared<PaymentMethodsRepository>(nullptr, nullptr))});
        QCOMPARE(describe(noDb.read(paymentMethodsProvider)), "");

        vx::ProviderContainer container(
            {currentCompanyProvider.overrideWith([](vx::Ref& ref) { return ref.watch(testCompany); }),
             paymentMethodsRepositoryProvider.overrideWithValue(m_repository)});
        // Holds a listener for the rest of the test, so the provider stays in use through the
        // changes of company.
        auto keep = container.listen(paymentMethodsProvider, [](const PaymentMethodsState&) {});
        QCOMPARE(describe(container.read(paymentMethodsProvider)), "");
        container.setState(testCompany, company("c1"));
        // Loading, unless the local read was answered before it was awaited.
        const QString shown = describe(container.read(paymentMethodsProvider));
        QVERIFY2(shown == "loading" || shown == "Мбанк", qPrintable(shown));
        QTRY_COMPARE(describe(container.read(paymentMethodsProvider)), "Мбанк");
        // Identity shows whether the list was rebuilt. Setting another object with the same id
        // must leave this very notifier in place.
        PaymentMethodsNotifier* first = container.notifier(paymentMethodsProvider);
        container.setState(testCompany, company("c1"));
        QCOMPARE(container.notifier(paymentMethodsProvider), first);
        QCOMPARE(describe(container.read(paymentMethodsProvider)), "Мбанк");
        container.setState(testCompany, company("c2"));
        // The new company's list is read from the database, so it may arrive a little later.
        QTRY_COMPARE(describe(container.read(paymentMethodsProvider)), "Элсом");
        container.setState(testCompany, std::nullopt);
        // Compared without waiting: signing out has to empty the list at once.
        QCOMPARE(describe(container.read(paymentMethodsProvider)), "");
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop that the waits need
// without a display.
QTEST_GUILESS_MAIN(TestPaymentMethods)
#include "tst_payment_methods.moc"
