/*
 * Looks a photo up in memory, then on disk, then on the network, and announces the outcome by
 * signal. File reads, decoding, storing and eviction run on the m_jobs pool with captured values.
 * Their continuations return to this object's thread, where m_pending and m_memory are changed
 * without a lock. Each accepted request ends in finish(), which frees the URL for another request
 * and emits one of the two signals.
 */
#include "widgets/cached_image_cache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

Q_LOGGING_CATEGORY(lcImageCache, "velkaro.imagecache")

namespace velkaro {

namespace {

// A 400×400 image at 4 bytes a pixel costs 625 KB, so about 104 full-size photos fit in these
// 65536 KB.
constexpr int kMemoryBudgetKb = 64 * 1024;

// Runs on a pool thread. Bytes that are no readable image give a null image, which the caller
// passes on as a failure.
QImage decodeScaled(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Let the decoder scale while reading (cheap for JPEG), then make sure of the bound.
    const QSize size = reader.size();
    // Some formats do not tell their size before decoding; those are read at full size and scaled
    // by fitWithinMaxSide below. A known 4000×3000 is read as 400×300.
    if (size.isValid() && (size.width() > ImageCache::maxSide || size.height() > ImageCache::maxSide))
        reader.setScaledSize(size.scaled(ImageCache::maxSide, ImageCache::maxSide, Qt::KeepAspectRatio));
    return ImageCache::fitWithinMaxSide(reader.read());
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a read of `path` never
// meets a half-written PNG.
bool store(const QString& path, const QImage& image) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Marks a photo as used now, so eviction takes it last.
void touch(const QString& path) {
    // ReadWrite keeps the contents; WriteOnly alone would truncate the photo.
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
}

// At least 1, so that an image under 1 KB still counts against the budget.
int costKb(const QImage& image) {
    return qMax(1, int(image.sizeInBytes() / 1024));
}

}  // namespace

QString ImageCache::defaultDirectory() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("images"));
}

ImageCache::ImageCache(QString directory, QObject* parent)
    : QObject(parent), m_directory(std::move(directory)), m_memory(kMemoryBudgetKb) {}

bool ImageCache::isFetchable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// The hash gives 64 hex digits whatever the length or characters of the URL. URLs that differ only
// in their query get separate files.
QString ImageCache::fileNameFor(const QUrl& url) {
    const QByteArray key = url.toString(QUrl::FullyEncoded).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex()) +
           QStringLiteral(".png");
}

QString ImageCache::filePathFor(const QUrl& url) const {
    return QDir(m_directory).filePath(fileNameFor(url));
}

QImage ImageCache::fitWithinMaxSide(const QImage& image) {
    if (image.isNull() || (image.width() <= maxSide && image.height() <= maxSide)) return image;
    return image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Returns a QImage of its own, which stays valid when the cache later drops the entry.
QImage ImageCache::cached(const QUrl& url) const {
    const QImage* image = m_memory.object(url);
    return image ? *image : QImage();
}

// The URL is marked pending before the memory lookup, so repeated calls share one answer even when
// the photo is already in memory. A URL that cannot be fetched never becomes pending: each such
// call gets its own imageFailed.
void ImageCache::request(const QUrl& url) {
    if (!isFetchable(url)) {
        QTimer::singleShot(0, this, [this, url] { emit imageFailed(url); });
        return;
    }
    if (m_pending.contains(url)) return;
    m_pending.insert(url);
    if (const QImage* image = m_memory.object(url)) {
        // The cache owns the object behind the pointer and may delete it before the timer fires,
        // so the image itself is captured.
        const QImage copy = *image;
        QTimer::singleShot(0, this, [this, url, copy] { finish(url, copy); });
        return;
    }
    const QString path = filePathFor(url);
    QtConcurrent::run(&m_jobs, [path] {
        if (!QFile::exists(path)) return QImage();
        QImage image(path, "PNG");
        if (!image.isNull()) touch(path);
        return image;
    }).then(this, [this, url](const QImage& image) {
        // A missing file and an unreadable one both come back as null, so a damaged PNG is
        // downloaded again and replaced.
        if (!image.isNull())
            finish(url, image);
        else
            fetch(url);
    });
}

ImageCache::~ImageCache() {
    m_jobs.waitForDone();
}

void ImageCache::fetch(const QUrl& url) {
    QNetworkRequest request(url);
    // Follow redirects, but never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Aborts after 30 s without any data moving, not after 30 s in total; the abort arrives as an
    // error in the handler below.
    request.setTransferTimeout(30000);
    QNetworkReply* reply = m_network.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, url, reply] {
        reply->deleteLater();
        // reply->url() is the address after redirects, so the end of the chain must pass the same
        // test as the requested URL.
        const bool redirectedToFetchable = isFetchable(reply->url());
        if (reply->error() != QNetworkReply::NoError || !redirectedToFetchable) {
            qCDebug(lcImageCache) << "[CachedImage] download failed:" << url << reply->errorString();
            finish(url, QImage());
            return;
        }
        const QString path = filePathFor(url);
        // The reply is read here, before the job starts, and folder and bound are copied, so the
        // job touches neither the reply nor this object. A later setMaxDiskBytes counts from the
        // next download on. A failed write still delivers the image.
        QtConcurrent::run(&m_jobs, [bytes = reply->readAll(), path, directory = m_directory, bound = m_maxDiskBytes] {
            QImage image = decodeScaled(bytes);
            if (image.isNull()) return image;
            if (store(path, image))
                evictLeastRecentlyUsed(directory, bound, path);
            else
                qCWarning(lcImageCache) << "[CachedImage] cannot write cache file" << path;
            return image;
        }).then(this, [this, url](const QImage& image) { finish(url, image); });
    });
}

int ImageCache::evictLeastRecentlyUsed(const QString& directory, qint64 maxBytes, const QString& keep) {
    // One eviction at a time: two finished downloads must not both count the same files.
    static QMutex lock;
    const QMutexLocker locker(&lock);
    QFileInfoList files = QDir(directory).entryInfoList({QStringLiteral("*.png")}, QDir::Files);
    qint64 total = 0;
    for (const QFileInfo& f : files) total += f.size();
    if (total <= maxBytes) return 0;
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    const QString kept = QFileInfo(keep).absoluteFilePath();
    int removed = 0;
    // With a bound of 200 MB and files of 80, 70 and 60 MB from oldest to newest, the total of 210
    // falls to 130 after the first removal and the loop ends. A file that cannot be removed stays
    // in the total, so the next oldest is tried. If the kept file alone exceeds the bound, the
    // folder stays over it.
    for (const QFileInfo& f : files) {
        if (total <= maxBytes) break;
        if (f.absoluteFilePath() == kept) continue;
        if (QFile::remove(f.absoluteFilePath())) {
            total -= f.size();
            ++removed;
        }
    }
    if (removed) qCDebug(lcImageCache) << "[CachedImage] removed least recently used:" << removed;
    return removed;
}

void ImageCache::finish(const QUrl& url, const QImage& image) {
    // Cleared before the signals, so a slot may request the same URL again at once.
    m_pending.remove(url);
    if (image.isNull()) {
        emit imageFailed(url);
        return;
    }
    if (!m_memory.contains(url)) m_memory.insert(url, new QImage(image), costKb(image));
    emit imageLoaded(url, image);
}

}  // namespace velkaro
