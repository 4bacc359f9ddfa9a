// The payment method sheets over a real local database whose write queue flushes to velkaro-backend:
// the list's tiles and switch, the editor's refusal, its picture (re-encoded, uploaded only by a save),
// a double save, and the errors it shows.

#include "data/backend/supabase.h"
#include "data/payment_methods_repository.h"
#include "data/sync/supabase_sync.h"
#include "data/sync/sync_outbox.h"
#include "inventory/inventory_test_support.h"
#include "providers/auth_provider.h"
#include "providers/payment_methods_provider.h"
#include "providers/payment_methods_repository_provider.h"
#include "screens/settings/payment_method_editor_controller.h"
#include "screens/settings/payment_methods_sheet_controller.h"
#include "support/backend_env.h"
#include "support/backend_session.h"
#include "support/settle.h"
#include "support/test_snack_bars.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest/QtTest>

#include <memory>
#include <stdexcept>

using namespace velkaro;
using namespace velkaro::settings;
using inventory_test::LocalDb;
using inventory_test::run;

namespace {

// A random UUID, used for company and method ids alike. Each device gets a new company, so rows
// that earlier runs left in the shared backend don't enter a test's counts.
QString freshId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The text of the visible snack bar, or an empty string when it is hidden, so a message that has
// already been dismissed is not reported as current.
QString snack() {
    auto& s = testing::snackBars();
    return s.isVisible() ? s.message() : QString();
}

}  // namespace

class TestPaymentMethodSheets : public QObject {
    Q_OBJECT

    test::BackendEnv env;
    // A second client with the service token, apart from any device's session. The tests use it to
    // create companies and rows and to read back what a device's queue has sent.
    std::unique_ptr<SupabaseClient> service;

    // One signed-in device of a company of its own, with the sheets' providers.
    struct Device {
        QString company;
        // Declaration order matters from here on. Members are destroyed in reverse, so the
        // container goes first, then the repository, outbox and sync, and only then the database
        // and client they were given as raw pointers.
        std::unique_ptr<SupabaseClient> client;
        LocalDb local;
        std::unique_ptr<SupabaseSync> sync;
        std::unique_ptr<SyncOutbox> outbox;
        std::shared_ptr<PaymentMethodsRepository> repository;
        QStringList uploads;           // local files handed to the storage
        // Read at each upload, not at construction, so a test can set it after the editor has
        // already picked its picture.
        QString uploadFailure;         // set: every upload fails with it
        std::unique_ptr<vx::ProviderContainer> container;

        Device(const test::BackendEnv& env, const QString& companyId) : company(companyId) {
            client = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
            client->setSessionToken(QString::fromUtf8(test::sessionToken(env, companyId, companyId + "-e1")));
            sync = std::make_unique<SupabaseSync>(client.get());
            outbox = std::make_unique<SyncOutbox>(local.get(), sync.get());
            outbox->setCompany(companyId);
            repository = std::make_shared<PaymentMethodsRepository>(local.get(), outbox.get());
            Company::Data c;
            c.id = companyId;
            c.title = "Тест";
            // The providers under the sheets are real except for these overrides. The uploader
            // captures this, so a Device must stay at one address; device() keeps it on the heap
            // for that reason.
            container = std::make_unique<vx::ProviderContainer>(std::vector<vx::Override>{
                testing::snackBarsOverride(),
                currentCompanyProvider.overrideWithValue(Company(c)),
                paymentMethodsRepositoryProvider.overrideWithValue(repository),
                paymentMethodPhotoUploaderProvider.overrideWithValue(
                    inventory::PhotoUploader([this](QString path) -> QCoro::Task<QString> {
                        // Recorded before the failure check, so a refused upload is listed too.
                        uploads << path;
                        // The lambda is a coroutine, so the exception reaches whoever awaits the
                        // task and not the code that merely starts it.
                        if (!uploadFailure.isEmpty()) throw std::runtime_error(uploadFailure.toStdString());
                        // Nothing leaves the machine: the answer is a fixed prefix plus the file
                        // name, so a local /tmp/a.jpg yields an address ending in images/a.jpg.
                        co_return QStringLiteral("https://cdn.example/images/") + QFileInfo(path).fileName();
                    }))});
        }
        // A flush still under way uses the outbox, sync and database, so it has to end before the
        // members are torn down.
        ~Device() { QTRY_VERIFY(!outbox->isFlushing()); }

        PaymentMethodsState methods() const { return container->read(paymentMethodsProvider); }
        bool loaded() const { return methods().kind() == PaymentMethodsState::Kind::Data; }
        // Waits out a flush already running, then runs one to completion and checks that no queued
        // row is left without synced_at. Call it before reading the backend, or the rows may not
        // have arrived yet.
        void flush() {
            QTRY_VERIFY(!outbox->isFlushing());
            run(outbox->flush());
            QCOMPARE(local.value("SELECT count(*) FROM sync_outbox WHERE synced_at IS NULL").toInt(), 0);
        }
        // An empty id opens the editor for a new method. For an existing one the data arrives
        // after attach(), so tests wait for isNew() to turn false before touching the editor.
        std::unique_ptr<PaymentMethodEditorController> editor(const QString& methodId = {}) {
            auto e = std::make_unique<PaymentMethodEditorController>();
            e->setMethodId(methodId);
            e->attach(container.get());
            return e;
        }
        // Writes the row with plain SQL, past the repository that holds the outbox. The qr
        // argument has three distinct cases in these tests: a URL, an empty string, and a null
        // QVariant, which is stored as NULL.
        void addLocal(const QString& id, const QString& name, const QVariant& qr) {
            local.exec("INSERT INTO payment_methods (id, company_id, name, is_active, qr_image_url, created_at, "
                       "updated_at) VALUES (?, ?, ?, 1, ?, '2025-01-01T10:00:00.000', '2025-01-01T10:00:00.000')",
                       {id, company, name, qr});
            // The insert did not go through the repository, so the provider is told to read again.
            container->invalidate(paymentMethodsProvider);
        }
    };

    std::unique_ptr<Device> device() {
        const QString company = freshId();
        run(service->from("companies").insert(QJsonObject{{"id", company}, {"title", "Тест"}, {"name", "Тест"}}).execute());
        auto d = std::make_unique<Device>(env, company);
        // On failure QTRY_VERIFY expands to a return without a value, which would not compile in a
        // function returning a pointer; the lambda gives it a void scope.
        [&] { QTRY_VERIFY(d->loaded()); }();
        return d;
    }

    QJsonArray backendMethods(const QString& company) {
        return run(service->from("payment_methods").select().eq("company_id", company).execute()).toArray();
    }

    // A picture file as the gallery gives it.
    QString pngFile(QTemporaryDir& dir) {
        QImage image(40, 40, QImage::Format_RGB32);
        // A new QImage has uninitialised pixels, so it is filled before saving.
        image.fill(Qt::black);
        // The file lives in the caller's temporary directory, which must outlast the editor's use
        // of it. A second call overwrites the same file.
        const QString path = dir.filePath("qr.png");
        image.save(path);
        return path;
    }

private slots:
    void initTestCase() {
        VELKARO_REQUIRE_BACKEND();
        env = test::BackendEnv::fromEnvironment();
        service = std::make_unique<SupabaseClient>(QUrl(env.url), QString::fromUtf8(env.key));
        service->setSessionToken(QString::fromUtf8(env.serviceToken()));
    }

    // The snack bar is shared by all tests, so a message left by the previous one is hidden first.
    void init() { testing::snackBars().hide(); }

    // A new method starts active; a blank name is refused and writes nothing; a double save writes
    // once, and the method reaches the backend through the queue.
    void newMethodIsRefusedBlankThenWrittenOnce() {
        auto d = device();
        auto e = d->editor();
        QVERIFY(e->isNew());
        QVERIFY(e->active());
        QCOMPARE(e->title(), "Добавить способ оплаты");
        e->setName("   ");
        e->save();
        // Checked without waiting, because the refusal happens inside save() itself.
        QCOMPARE(snack(), "Введите название способа оплаты");
        QVERIFY(!e->busy());

        // Created after the refused save, so it counts only the two calls below.
        QSignalSpy finished(e.get(), &PaymentMethodEditorController::finished);
        e->setName("  Элсом ");
        e->save();
        // Called before the event loop runs again, while the first save is still pending; it must
        // add neither a second row nor a second finished signal.
        e->save();
        QVERIFY(settle(*e));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(d->local.value("SELECT count(*) FROM payment_methods").toInt(), 1);
        d->flush();
        const QJsonArray rows = backendMethods(d->company);
        QCOMPARE(rows.size(), 1);
        // The name was typed with spaces around it and is stored trimmed.
        QCOMPARE(rows[0].toObject().value("name").toString(), "Элсом");
        QVERIFY(rows[0].toObject().value("is_active").toBool());
        QVERIFY(rows[0].toObject().value("qr_image_url").isNull());
        QVERIFY(d->uploads.isEmpty());
    }

    // Removing the photo of a method with a QR code and saving drops its URL on both sides; the
    // tile then loses its badge. The list's switch keeps the method, switched off.
    void removedPhotoAndSwitchReachTheBackend() {
        auto d = device();
        // The same id goes to both sides, so the queued change lands on the existing backend row.
        const QString id = freshId();
        // On both sides, as a sign-in's seeding leaves it.
        run(service->from("payment_methods")
                .insert(QJsonObject{{"id", id},
                                    {"company_id", d->company},
                                    {"name", "MBank"},
                                    {"is_active", true},
                                    {"qr_image_url", "https://cdn.example/qr/mbank.png"},
                                    {"created_at", "2025-01-01T10:00:00.000"},
                                    {"updated_at", "2025-01-01T10:00:00.000"}})
                .execute());
        d->addLocal(id, "MBank", "https://cdn.example/qr/mbank.png");
        PaymentMethodsSheetController list;
        list.attach(d->container.get());
        QTRY_COMPARE(list.methods().size(), 1);
        QVERIFY(list.methods()[0].toMap().value("hasQr").toBool());

        auto e = d->editor(id);
        QTRY_VERIFY(!e->isNew());
        QCOMPARE(e->title(), "Изменить способ оплаты");
        QVERIFY(e->canRemovePhoto());
        e->removePhoto();
        QVERIFY(!e->canRemovePhoto());
        QVERIFY(e->imageSource().isEmpty());
        e->save();
        QVERIFY(settle(*e));
        // The save makes the list reload, so wait for data again; the emptiness check also guards
        // the index on the next line.
        QTRY_VERIFY(d->loaded() && !list.methods().isEmpty());
        QVERIFY(!list.methods()[0].toMap().value("hasQr").toBool());

        list.toggleStatus(id, false);
        QTRY_VERIFY(!list.methods().isEmpty() && !list.methods()[0].toMap().value("active").toBool());
        QCOMPARE(list.methods().size(), 1);
        d->flush();
        const QJsonObject row = backendMethods(d->company)[0].toObject();
        QVERIFY(row.value("qr_image_url").isNull());
        QVERIFY(!row.value("is_active").toBool());
    }

    // A picked picture is re-encoded to JPEG and goes up only by the save; picked and then removed,
    // nothing goes up at all.
    void pickedPictureUploadsOnlyOnSave() {
        auto d = device();
        QTemporaryDir dir;
        auto e = d->editor();
        e->setName("Kaspi");
        e->galleryPicked(QUrl::fromLocalFile(pngFile(dir)));
        QVERIFY(e->pickedShown());
        QVERIFY(e->imageSource().toLocalFile().endsWith(".jpg"));
        QVERIFY(d->uploads.isEmpty());
        e->removePhoto();
        QVERIFY(!e->pickedShown());
        e->save();
        QVERIFY(settle(*e));
        QVERIFY(d->uploads.isEmpty());
        // No WHERE is needed while the table holds a single row.
        QVERIFY(d->local.value("SELECT qr_image_url FROM payment_methods").isNull());

        auto second = d->editor();
        second->setName("Optima");
        second->galleryPicked(QUrl::fromLocalFile(pngFile(dir)));
        second->save();
        QVERIFY(settle(*second));
        // The first editor uploaded nothing, so this one entry belongs to the second save.
        QCOMPARE(d->uploads.size(), 1);
        // The recorded path must still open and decode as a picture, beyond having the right
        // suffix.
        QCOMPARE(QImage(d->uploads[0]).isNull(), false);
        QVERIFY(d->uploads[0].endsWith(".jpg"));
        QVERIFY(d->local.value("SELECT qr_image_url FROM payment_methods WHERE name = 'Optima'")
                    .toString()
                    .startsWith("https://cdn.example/images/"));
    }

    // A stored URL that is empty still counts as a QR code on the tile; the editor shows the upload
    // hint and still offers to remove it.
    void emptyStoredUrl() {
        auto d = device();
        const QString id = freshId();
        d->addLocal(id, "Пустой", "");
        PaymentMethodsSheetController list;
        list.attach(d->container.get());
        QTRY_COMPARE(list.methods().size(), 1);
        QVERIFY(list.methods()[0].toMap().value("hasQr").toBool());
        auto e = d->editor(id);
        QTRY_VERIFY(!e->isNew());
        QVERIFY(e->imageSource().isEmpty());
        QVERIFY(e->canRemovePhoto());
    }

    // A failed upload keeps the sheet open with its inputs; a failed delete says why.
    void failuresKeepTheSheet() {
        auto d = device();
        QTemporaryDir dir;
        auto e = d->editor();
        e->setName("Bakai");
        e->galleryPicked(QUrl::fromLocalFile(pngFile(dir)));
        d->uploadFailure = "хранилище недоступно";
        QSignalSpy finished(e.get(), &PaymentMethodEditorController::finished);
        e->save();
        QVERIFY(settle(*e));
        QCOMPARE(finished.count(), 0);
        QVERIFY(snack().startsWith("Ошибка сохранения: "));
        QVERIFY(snack().contains("хранилище недоступно"));
        QVERIFY(!e->busy());
        QCOMPARE(e->name(), "Bakai");
        QVERIFY(e->pickedShown());
        // The upload runs before the row is written, so its failure leaves the table empty.
        QCOMPARE(d->local.value("SELECT count(*) FROM payment_methods").toInt(), 0);

        const QString id = freshId();
        d->addLocal(id, "Demir", QVariant());
        auto doomed = d->editor(id);
        QTRY_VERIFY(!doomed->isNew());
        QCOMPARE(doomed->deleteQuestion(), "Вы уверены, что хотите удалить «Demir»?");
        // Dropped only once the editor has loaded the method, so the delete is the step that
        // fails.
        d->local.exec("DROP TABLE payment_methods");
        QSignalSpy closed(doomed.get(), &PaymentMethodEditorController::finished);
        doomed->confirmDelete();
        QVERIFY(settle(*doomed));
        QCOMPARE(closed.count(), 0);
        // The earlier message begins "Ошибка сохранения: ", which does not match this prefix, so a
        // leftover of it cannot pass here.
        QVERIFY2(snack().startsWith("Ошибка: "), qPrintable(snack()));
    }

    void deleteRemovesTheMethod() {
        auto d = device();
        const QString id = freshId();
        d->addLocal(id, "Demir", QVariant());
        auto e = d->editor(id);
        QTRY_VERIFY(!e->isNew());
        QSignalSpy closed(e.get(), &PaymentMethodEditorController::finished);
        e->confirmDelete();
        QVERIFY(settle(*e));
        QCOMPARE(closed.count(), 1);
        QCOMPARE(d->local.value("SELECT count(*) FROM payment_methods").toInt(), 0);
    }
};

// Supplies the application object whose event loop the waiting macros spin. The moc include after
// it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPaymentMethodSheets)
#include "tst_payment_method_sheets.moc"
