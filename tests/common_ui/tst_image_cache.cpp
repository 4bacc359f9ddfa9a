// The photo cache: files named by the URL's hash, photos stored at most 400×400 and read back
// from disk, only http and https fetched, and the view's placeholders.

#include "widgets/cached_image_cache.h"
#include "widgets/cached_image_widget.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace velkaro;

namespace {

// A loopback web server that answers every request with one PNG and counts the requests.
class PhotoServer : public QObject {
public:
    explicit PhotoServer(QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n")) return;
                    ++requests;
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n"
                        "Content-Length: " +
                        QByteArray::number(png.size()) + "\r\n\r\n" + png);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path));
    }
    QTcpServer server;
    QByteArray png;
    int requests = 0;
};

}  // namespace

class TestImageCache : public QObject {
    Q_OBJECT
private slots:
    void fileNamesFollowTheUrl() {
        const QString a = ImageCache::fileNameFor(QUrl("https://cdn.example.com/p/1.jpg"));
        QCOMPARE(a, ImageCache::fileNameFor(QUrl("https://cdn.example.com/p/1.jpg")));
        QVERIFY(a != ImageCache::fileNameFor(QUrl("https://cdn.example.com/p/2.jpg")));
        QVERIFY(a != ImageCache::fileNameFor(QUrl("https://cdn.example.com/p/1.jpg?v=2")));
        static const QRegularExpression shape("^[0-9a-f]{64}\\.png$");
        QVERIFY(shape.match(a).hasMatch());
        // A URL crafted as a path never leaves the cache folder.
        ImageCache cache("/tmp/cache-dir");
        QVERIFY(cache.filePathFor(QUrl("http://x/../../etc/passwd")).startsWith("/tmp/cache-dir/"));
    }

    void onlyHttpAndHttpsAreFetched_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/hostname";
        QTest::newRow("ftp") << "ftp://example.com/p.png";
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=";
        QTest::newRow("qrc") << "qrc:/qt/qml/Velkaro/App/qml/Main.qml";
        QTest::newRow("no host") << "http:///p.png";
        QTest::newRow("relative") << "p.png";
    }
    void onlyHttpAndHttpsAreFetched() {
        QFETCH(QString, url);
        QTemporaryDir dir;
        ImageCache cache(dir.path());
        QSignalSpy failed(&cache, &ImageCache::imageFailed);
        QSignalSpy loaded(&cache, &ImageCache::imageLoaded);
        cache.request(QUrl(url));
        QVERIFY(failed.isEmpty());  // answered later, never from inside the call
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(loaded.isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void photosAreStoredScaledAndReadBackFromDisk() {
        PhotoServer server(QSize(1000, 500));
        QTemporaryDir dir;
        const QUrl url = server.url("/product.png");
        {
            ImageCache cache(dir.path());
            QSignalSpy loaded(&cache, &ImageCache::imageLoaded);
            cache.request(url);
            cache.request(url);  // a second view of the same photo shares the download
            QTRY_COMPARE(loaded.count(), 1);
            QCOMPARE(loaded[0][1].value<QImage>().size(), QSize(400, 200));
            QCOMPARE(server.requests, 1);
            QCOMPARE(QImage(cache.filePathFor(url)).size(), QSize(400, 200));
        }
        server.server.close();
        ImageCache fresh(dir.path());  // a new run: nothing in memory, the network is gone
        QSignalSpy loaded(&fresh, &ImageCache::imageLoaded);
        fresh.request(url);
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(loaded[0][1].value<QImage>().size(), QSize(400, 200));
        QCOMPARE(server.requests, 1);
    }

    // The folder keeps to its bound by dropping the photos used least recently; reading a photo back
    // counts as a use.
    void diskFolderKeepsItsBoundLeastRecentlyUsedFirst() {
        PhotoServer server(QSize(60, 60));
        QTemporaryDir dir;
        ImageCache cache(dir.path());
        QSignalSpy loaded(&cache, &ImageCache::imageLoaded);
        const auto load = [&](const QString& name) {
            const int before = loaded.count();
            cache.request(server.url("/" + name + ".png"));
            QTRY_COMPARE(loaded.count(), before + 1);
            QTest::qWait(30);  // file times apart
        };
        load("a");
        const qint64 one = QFileInfo(cache.filePathFor(server.url("/a.png"))).size();
        QVERIFY(one > 0);
        cache.setMaxDiskBytes(3 * one + one / 2);  // room for three
        load("b");
        load("c");
        // A new run reads "a" back from disk: it becomes the most recently used.
        ImageCache again(dir.path());
        again.setMaxDiskBytes(cache.maxDiskBytes());
        QSignalSpy readBack(&again, &ImageCache::imageLoaded);
        again.request(server.url("/a.png"));
        QTRY_COMPARE(readBack.count(), 1);
        QCOMPARE(server.requests, 3);
        QTest::qWait(30);
        load("d");  // four do not fit: "b" goes
        const auto onDisk = [&](const QString& name) {
            return QFile::exists(cache.filePathFor(server.url("/" + name + ".png")));
        };
        QVERIFY(onDisk("a"));
        QVERIFY(!onDisk("b"));
        QVERIFY(onDisk("c"));
        QVERIFY(onDisk("d"));
        qint64 total = 0;
        for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files)) total += f.size();
        QVERIFY(total <= cache.maxDiskBytes());
        // A single photo larger than the bound is still kept: it is the one being shown.
        cache.setMaxDiskBytes(1);
        load("e");
        QVERIFY(onDisk("e"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void failedDownloadIsNotRemembered() {
        QTemporaryDir dir;
        ImageCache cache(dir.path());
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/p.png").arg(closed.serverPort()));
        closed.close();
        QSignalSpy failed(&cache, &ImageCache::imageFailed);
        cache.request(url);
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(!QFile::exists(cache.filePathFor(url)));
        cache.request(url);  // tried again, not answered from a memory of the failure
        QTRY_COMPARE(failed.count(), 2);
    }

    void viewStatuses() {
        PhotoServer server(QSize(50, 50));
        QTemporaryDir dir;
        ImageCache cache(dir.path());
        CachedImageView view;
        view.setCache(&cache);
        view.setImageUrl(QString());
        QCOMPARE(view.status(), CachedImageView::Empty);
        view.setImageUrl("   ");
        QCOMPARE(view.status(), CachedImageView::Empty);
        QTest::qWait(20);
        QCOMPARE(server.requests, 0);  // an empty URL never starts a download

        view.setImageUrl(server.url("/a.png").toString());
        QCOMPARE(view.status(), CachedImageView::Loading);
        QTRY_COMPARE(view.status(), CachedImageView::Ready);

        view.setImageUrl("ftp://example.com/a.png");
        QTRY_COMPARE(view.status(), CachedImageView::Error);
    }

    void placeholderIconSize_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("size");
        QTest::newRow("width 40") << 40.0 << 20;
        QTest::newRow("just under 60") << 59.5 << 20;
        QTest::newRow("width 60") << 60.0 << 32;
        QTest::newRow("no width") << 0.0 << 32;
    }
    void placeholderIconSize() {
        QFETCH(qreal, width);
        QFETCH(int, size);
        QCOMPARE(CachedImageView::placeholderIconSize(width), size);
    }

    void fitPlacesThePhoto() {
        const QRectF box(0, 0, 100, 100);
        QCOMPARE(CachedImageView::targetRect(QSizeF(200, 100), box, CachedImageView::Cover),
                 QRectF(-50, 0, 200, 100));
        QCOMPARE(CachedImageView::targetRect(QSizeF(200, 100), box, CachedImageView::Contain),
                 QRectF(0, 25, 100, 50));
        QCOMPARE(CachedImageView::targetRect(QSizeF(200, 100), box, CachedImageView::Fill), box);
    }
};

QTEST_MAIN(TestImageCache)
#include "tst_image_cache.moc"
