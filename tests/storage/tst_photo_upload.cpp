// Photo uploads: safe object names and content types, and a round trip through velkaro-backend's
// storage (upload, then the public URL serves the same bytes).

#include "backend_client/await_task.h"
#include "support/backend_env.h"
#include "data/backend/supabase.h"
#include "data/storage/storage_object.h"
#include "data/storage/storage_repository.h"
#include "data/storage/supabase_storage_helper.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest/QtTest>

using namespace velkaro;

namespace {

// A lower-case version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a or b. The
// anchors leave no room for a folder or a second extension.
const QRegularExpression kUuidName(
    QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.([a-z]+)$"));

struct Fetched {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

// A plain GET without any key, as an image view loads a public URL.
Fetched fetch(const QString& url) {
    // Lives as long as this call and owns the reply, so the status, body and header are copied
    // into Fetched before returning.
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(url)));
    // A reply that never finished shows as status 0, which the callers check.
    (void)QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
    Fetched f{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
              reply->rawHeader("Content-Type")};
    reply->deleteLater();
    return f;
}

// Returns an empty path if the file can't be opened. The file is closed, and so flushed, on
// return; it exists as long as dir does.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return path;
}

}  // namespace

// The first three tests work on strings and send no request. The last two talk to a running
// backend and need a session token for uploads to be accepted.
class TestPhotoUpload : public QObject {
    Q_OBJECT

private slots:
    // The rule behind the rows: take what follows the last dot of the last path segment, in lower
    // case, and fall back to jpg unless it is a known image extension.
    void extensionsAreSafe_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("jpg") << "/photos/photo.jpg"
                             << "jpg" << QByteArray("image/jpeg");
        QTest::newRow("upper case") << "IMG.JPEG"
                                    << "jpeg" << QByteArray("image/jpeg");
        QTest::newRow("png") << "C:/Users/x/Shot.PNG"
                             << "png" << QByteArray("image/png");
        QTest::newRow("webp") << "a.webp"
                              << "webp" << QByteArray("image/webp");
        // Only gz counts here, and it is no image extension.
        QTest::newRow("last dot only") << "a.tar.gz"
                                       << "jpg" << QByteArray("image/jpeg");
        QTest::newRow("no extension") << "/tmp/photo"
                                      << "jpg" << QByteArray("image/jpeg");
        QTest::newRow("dot in folder only") << "/tmp/dir.png/photo"
                                            << "jpg" << QByteArray("image/jpeg");
        QTest::newRow("script") << "shell.php"
                                << "jpg" << QByteArray("image/jpeg");
        // The last segment is passwd, which has no dot; the png before the slash is ignored.
        QTest::newRow("path trick") << "x.png/../../etc/passwd"
                                    << "jpg" << QByteArray("image/jpeg");
        // The path is not parsed as a URL, so the candidate is the whole of png?x=1#y, which
        // matches nothing.
        QTest::newRow("query trick") << "x.png?x=1#y"
                                     << "jpg" << QByteArray("image/jpeg");
        // A leading dot separates an extension like any other dot.
        QTest::newRow("dot file") << ".png"
                                  << "png" << QByteArray("image/png");
    }
    void extensionsAreSafe() {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(QByteArray, contentType);
        QCOMPARE(storage::imageExtensionOf(path), extension);
        // Feeds the first function's result to the second, so the stored name and the content type
        // are shown to agree.
        QCOMPARE(storage::imageContentType(storage::imageExtensionOf(path)), contentType);
    }

    // Here the caller passes an extension and not a path. One leading dot and capitals are
    // accepted; anything else, the empty string included, becomes jpg.
    void givenExtensionsAreSafe() {
        QCOMPARE(storage::safeImageExtension("png"), QString("png"));
        QCOMPARE(storage::safeImageExtension(".GIF"), QString("gif"));
        QCOMPARE(storage::safeImageExtension("png/../x"), QString("jpg"));
        QCOMPARE(storage::safeImageExtension(""), QString("jpg"));
    }

    void objectNamesAndUrls() {
        const QString a = storage::newObjectName("png"), b = storage::newObjectName("png");
        QVERIFY2(kUuidName.match(a).hasMatch(), qPrintable(a));
        // The same extension twice must still give two names, or one upload could replace another.
        QVERIFY(a != b);
        SupabaseClient client(QUrl("https://demo.example.org"), "key");
        const QUrl url(storage::publicObjectUrl(client, "product_images", a));
        QCOMPARE(url.path(), "/storage/v1/object/public/product_images/" + a);
        // Names are percent-encoded segment by segment.
        QCOMPARE(storage::publicObjectUrl(client, "images", "a b?.png"),
                 QString("https://demo.example.org/storage/v1/object/public/images/a%20b%3F.png"));
    }

    void uploadedPhotosAreServedBack() {
        VELKARO_REQUIRE_BACKEND();
        const auto env = test::BackendEnv::fromEnvironment();
        SupabaseClient client(QUrl(env.url), QString::fromUtf8(env.key));
        client.setSessionToken(QString::fromUtf8(env.tokenFor(test::kDemoCompanyId, test::kDemoAdminId)));
        QTemporaryDir dir;
        // 3008 bytes that are no decodable picture: they come back equal only if storage keeps
        // them as they are and doesn't re-encode them.
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, '\x07');

        // The product photo: the given extension, the bucket product_images.
        const QString photo = writeFile(dir, "photo.bin", png);
        StorageRepository repository(&client);
        // The file is called photo.bin, so the .png checked below can come only from the "PNG"
        // passed here, lower-cased on the way.
        const std::optional<QString> url = testing::await(repository.uploadProductImage(photo, "PNG"));
        QVERIFY(url);
        const QStringList segments = QUrl(*url).path().split('/');
        // Of the last three segments (public, bucket, object name) this takes the first two. What
        // precedes them depends on the backend's address and isn't compared.
        QCOMPARE(segments.mid(segments.size() - 3, 2), QStringList({"public", "product_images"}));
        QVERIFY(kUuidName.match(segments.last()).hasMatch());
        QVERIFY(segments.last().endsWith(".png"));
        Fetched got = fetch(*url);
        QCOMPARE(got.status, 200);
        QCOMPARE(got.body, png);
        QCOMPARE(got.contentType, QByteArray("image/png"));

        // Any other photo: the file's own extension, made safe; an odd file name changes nothing.
        const QString odd = writeFile(dir, "we ird #?.GIF", "GIF89a-bytes");
        // The blanks, # and ? of the local name must not reach the URL, where they would cut it
        // short; just the extension is taken over, as gif.
        const QString imageUrl = testing::await(SupabaseStorageHelper::uploadImage(odd, &client));
        QVERIFY(imageUrl.contains("/object/public/images/"));
        QVERIFY(imageUrl.endsWith(".gif"));
        got = fetch(imageUrl);
        QCOMPARE(got.body, QByteArray("GIF89a-bytes"));
        QCOMPARE(got.contentType, QByteArray("image/gif"));

        // Two uploads of one file are two objects.
        QVERIFY(testing::await(SupabaseStorageHelper::uploadImage(odd, &client)) != imageUrl);
    }

    // The two upload paths report failure differently: the repository returns an empty optional,
    // the helper throws.
    void failures() {
        VELKARO_REQUIRE_BACKEND();
        const auto env = test::BackendEnv::fromEnvironment();
        SupabaseClient client(QUrl(env.url), QString::fromUtf8(env.key));
        QTemporaryDir dir;
        const QString photo = writeFile(dir, "p.jpg", "jpeg");

        // Without a session the backend refuses: the product upload gives no URL.
        StorageRepository repository(&client);
        QVERIFY(!testing::await(repository.uploadProductImage(photo, "jpg")));

        // An unreadable file fails with the helper's message.
        client.setSessionToken(QString::fromUtf8(env.tokenFor(test::kDemoCompanyId, test::kDemoAdminId)));
        // The session is set by now, so a refusal can't be the cause: the missing file is what
        // fails. The catch takes std::runtime_error alone, so an exception of another type fails
        // the test.
        try {
            testing::await(SupabaseStorageHelper::uploadImage(dir.filePath("missing.jpg"), &client));
            QFAIL("an unreadable file was uploaded");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith("Supabase upload error: "), e.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestPhotoUpload)
#include "tst_photo_upload.moc"
