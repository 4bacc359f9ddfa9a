// The service store and the service editor over a real SQLite file while the backend cannot be
// reached: what a new service and an edit write locally and queue for the backend, the local list's
// order, the list without a company, and the editor's save (price with a comma, one write per save,
// the photo kept, cleared or replaced).

#include "support/settle.h"
#include "screens/services/edit_service_controller.h"
#include "services_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

using namespace velkaro;
using namespace velkaro::services;
using services_test::Device;
using services_test::run;

namespace {

const QString kCompany = QStringLiteral("co-1");

QJsonObject payload(Device& device, const QString& operation) {
    const QString text =
        device.value("SELECT payload FROM sync_outbox WHERE table_name = 'services' AND operation = ? "
                     "ORDER BY seq DESC LIMIT 1",
                     {operation})
            .toString();
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

}  // namespace

class TestServiceStore : public QObject {
    Q_OBJECT

    // An uploader that hands back a web address per call and counts them.
    int m_uploads = 0;
    bool m_uploadFails = false;
    vx::Override uploader() {
        return servicePhotoUploaderProvider.overrideWithValue([this](QString) -> QCoro::Task<QString> {
            ++m_uploads;
            if (m_uploadFails) throw std::runtime_error("Supabase upload error: bucket full");
            co_return QStringLiteral("https://cdn.example/photo-%1.jpg").arg(m_uploads);
        });
    }

private slots:
    void init() {
        services_test::clearSnack();
        m_uploads = 0;
        m_uploadFails = false;
    }

    void createWritesAndQueuesTheDefaults() {
        Device device(kCompany);
        const Service s = run(device.repository->createService(kCompany, "Мойка", std::nullopt, "Быстро",
                                                               std::nullopt, 0.0));
        QCOMPARE(s.durationMinutes(), 0);
        QVERIFY(s.isActive());
        QCOMPARE(s.price(), 0.0);
        const Row local = device.rows("SELECT * FROM services WHERE id = ?", {s.id()}).first();
        QCOMPARE(local.value("company_id").toString(), kCompany);
        QCOMPARE(local.value("duration_minutes").toInt(), 0);
        QCOMPARE(local.value("is_active").toInt(), 1);
        QCOMPARE(local.value("price").toDouble(), 0.0);
        QVERIFY(local.value("category").isNull());
        QCOMPARE(local.value("created_at"), local.value("updated_at"));
        // The backend write waits in the queue, with the same values.
        device.settle();
        QCOMPARE(device.pending(), 1);
        const QJsonObject queued = payload(device, "upsert");
        QCOMPARE(queued.value("id").toString(), s.id());
        QCOMPARE(queued.value("is_active"), QJsonValue(true));
        QCOMPARE(queued.value("duration_minutes").toInt(), 0);
        QVERIFY(queued.value("category").isNull());
        QCOMPARE(queued.value("created_at").toString(), local.value("created_at").toString());
    }

    void editsChangeOnlyWhatIsGiven() {
        Device device(kCompany);
        const Service s = run(device.repository->createService(kCompany, "Мойка", "Авто", "Снаружи",
                                                               "https://cdn.example/a.jpg", 500));
        // No category or description: the stored ones stay; no photo given: the photo stays.
        run(device.repository->updateService(s.id(), "Мойка+", std::nullopt, std::nullopt, 700, std::nullopt, false));
        Row local = device.rows("SELECT * FROM services WHERE id = ?", {s.id()}).first();
        QCOMPARE(local.value("name").toString(), "Мойка+");
        QCOMPARE(local.value("category").toString(), "Авто");
        QCOMPARE(local.value("description").toString(), "Снаружи");
        QCOMPARE(local.value("image_url").toString(), "https://cdn.example/a.jpg");
        QCOMPARE(local.value("price").toDouble(), 700.0);
        QVERIFY(!payload(device, "update").contains("image_url"));

        // Clearing the photo stores none and sends a null.
        run(device.repository->updateService(s.id(), "Мойка+", std::nullopt, std::nullopt, 700,
                                             "https://cdn.example/b.jpg", true));
        local = device.rows("SELECT * FROM services WHERE id = ?", {s.id()}).first();
        QVERIFY(local.value("image_url").isNull());
        const QJsonObject queued = payload(device, "update");
        QVERIFY(queued.contains("image_url"));
        QVERIFY(queued.value("image_url").isNull());
        // duration and the active flag are never part of an edit.
        QVERIFY(!queued.contains("is_active") && !queued.contains("duration_minutes"));
    }

    // Unreachable backend: the local copy, A to Z; a failing local read ends in the error state.
    void offlineListIsTheLocalCopy() {
        Device device(kCompany);
        for (const char* name : {"Бритьё", "Ассистент", "Вызов"})
            run(device.repository->createService(kCompany, name, std::nullopt, std::nullopt, std::nullopt, 1));
        run(device.repository->createService("other", "Аренда", std::nullopt, std::nullopt, std::nullopt, 1));
        QStringList names;
        for (const Service& s : run(device.repository->getServices(kCompany))) names << s.name();
        QCOMPARE(names, (QStringList{"Ассистент", "Бритьё", "Вызов"}));

        auto c = services_test::scope(device, kCompany);
        auto sub = c->listen(serviceListProvider, [](const ServiceListState&) {});
        ServiceListNotifier* list = c->notifier(serviceListProvider);
        QTRY_VERIFY(c->read(serviceListProvider).kind() == ServiceListState::Kind::Data);
        QCOMPARE(c->read(serviceListProvider).value().size(), 3);
        run(device.db->execute("DROP TABLE services"));
        run(list->load());
        QVERIFY(c->read(serviceListProvider).hasError());
    }

    void withoutACompanyNothingIsWritten() {
        Device device(kCompany);
        auto c = services_test::scope(device, std::nullopt);
        auto sub = c->listen(serviceListProvider, [](const ServiceListState&) {});
        const ServiceListState state = c->read(serviceListProvider);
        QCOMPARE(state.kind(), ServiceListState::Kind::Data);
        QVERIFY(state.value().isEmpty());
        QCOMPARE(run(c->notifier(serviceListProvider)->create("X", std::nullopt, std::nullopt, std::nullopt, 1)),
                 std::nullopt);
        QCOMPARE(device.value("SELECT count(*) FROM services").toInt(), 0);
        QCOMPARE(device.pending(), 0);
    }

    // One press or two while the first runs: one service, with the price read with its comma.
    void editorSavesOnceWithACommaPrice() {
        Device device(kCompany);
        auto c = services_test::scope(device, kCompany, {uploader()});
        auto sub = c->listen(serviceListProvider, [](const ServiceListState&) {});
        EditServiceController editor(c.get(), std::nullopt);
        QCOMPARE(editor.title(), "Новая услуга");
        QCOMPARE(editor.priceLabel(), "Цена * (сом)");
        QSignalSpy finished(&editor, &EditServiceController::finished);
        editor.setProperty("name", "  Чистка ковров ");
        editor.setProperty("price", "1500,5");
        editor.setProperty("category", "   ");
        // The second press arrives while the first write waits on the database's write lock, which
        // another connection holds meanwhile (a free lock can finish the write before the press).
        sqlite3* blocker = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(device.dir.filePath("velkaro.db")).constData(), &blocker), SQLITE_OK);
        QCOMPARE(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        editor.save();
        QVERIFY(editor.busy());
        editor.save();
        sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(blocker);
        QVERIFY(settle(editor));
        QCOMPARE(finished.count(), 1);
        const Rows rows = device.rows("SELECT * FROM services");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("name").toString(), "Чистка ковров");
        QCOMPARE(rows.first().value("price").toDouble(), 1500.5);
        QVERIFY(rows.first().value("category").isNull());
        QCOMPARE(m_uploads, 0);
        // The list loaded again with it.
        QCOMPARE(c->read(serviceListProvider).value().size(), 1);
    }

    void editorRefusesWhatItCannotSave_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << "  " << "100" << "";
        QTest::newRow("no price") << "Мойка" << " " << "";
        QTest::newRow("not a number") << "Мойка" << "12abc" << "Цена: ";
        QTest::newRow("negative") << "Мойка" << "-5" << "Цена: ";
    }
    void editorRefusesWhatItCannotSave() {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, message);
        Device device(kCompany);
        auto c = services_test::scope(device, kCompany, {uploader()});
        EditServiceController editor(c.get(), std::nullopt);
        editor.setProperty("name", name);
        editor.setProperty("price", price);
        editor.save();
        QVERIFY(!editor.busy());
        QVERIFY(settle(editor));
        QCOMPARE(device.value("SELECT count(*) FROM services").toInt(), 0);
        if (message.isEmpty())
            QCOMPARE(services_test::snack(), QString());
        else
            QVERIFY2(services_test::snack().startsWith(message), qPrintable(services_test::snack()));
    }

    void editorPhotoKeptClearedOrReplaced() {
        Device device(kCompany);
        auto c = services_test::scope(device, kCompany, {uploader()});
        auto sub = c->listen(serviceListProvider, [](const ServiceListState&) {});
        const Service s = run(device.repository->createService(kCompany, "Мойка", "Авто", std::nullopt,
                                                               "https://cdn.example/old.jpg", 1500));
        const auto photo = [&] { return device.value("SELECT image_url FROM services WHERE id = ?", {s.id()}); };

        // Untouched: the same address again; the fields start from the service, the price with a decimal.
        {
            EditServiceController editor(c.get(), s);
            QCOMPARE(editor.property("price").toString(), "1500");
            QCOMPARE(editor.property("category").toString(), "Авто");
            editor.setProperty("category", "");  // emptied: the stored category stays
            editor.save();
            QVERIFY(settle(editor));
            QCOMPARE(photo().toString(), "https://cdn.example/old.jpg");
            QCOMPARE(device.value("SELECT category FROM services WHERE id = ?", {s.id()}).toString(), "Авто");
        }
        // Removed: none stored.
        {
            EditServiceController editor(c.get(), s);
            editor.removePhoto();
            QVERIFY(!editor.hasPhoto());
            editor.save();
            QVERIFY(settle(editor));
            QVERIFY(photo().isNull());
        }
        // Removed, then a new one picked: the new one is uploaded and stored.
        {
            QTemporaryDir dir;
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(dir.filePath("pick.png")));
            EditServiceController editor(c.get(), s);
            editor.removePhoto();
            editor.galleryPicked(QUrl::fromLocalFile(dir.filePath("pick.png")));
            QVERIFY(editor.hasPhoto());
            editor.save();
            QVERIFY(settle(editor));
            QCOMPARE(m_uploads, 1);
            QCOMPARE(photo().toString(), "https://cdn.example/photo-1.jpg");
        }
        // A failed upload saves nothing and says why, without the error's prefix.
        {
            QTemporaryDir dir;
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QVERIFY(image.save(dir.filePath("pick.png")));
            m_uploadFails = true;
            EditServiceController editor(c.get(), s);
            QSignalSpy finished(&editor, &EditServiceController::finished);
            editor.galleryPicked(QUrl::fromLocalFile(dir.filePath("pick.png")));
            editor.setProperty("name", "Другое имя");
            editor.save();
            QVERIFY(settle(editor));
            QCOMPARE(finished.count(), 0);
            QVERIFY(!editor.busy());
            QCOMPARE(services_test::snack(), "Ошибка загрузки фото: bucket full");
            QCOMPARE(device.value("SELECT name FROM services WHERE id = ?", {s.id()}).toString(), "Мойка");
        }
    }

    void cameraNeverOpens() {
        Device device(kCompany);
        auto c = services_test::scope(device, kCompany);
        EditServiceController editor(c.get(), std::nullopt);
        editor.chooseCamera();
        QCOMPARE(services_test::snack(), "Камера не поддерживается на ПК (Windows)");
        QVERIFY(!editor.hasPhoto());
    }
};

QTEST_MAIN(TestServiceStore)
#include "tst_service_store.moc"
