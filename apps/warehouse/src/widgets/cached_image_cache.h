#pragma once

#include "state/provider.h"

#include <QCache>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <stdexcept>

namespace velkaro {

// Photos from the network, kept on disk scaled down to at most 400×400, one PNG file per URL
// named by the SHA-256 of the URL. Only http and https URLs are fetched; anything else fails.
// A failed download is not remembered, so the next request tries again.
//
// The folder is bounded: after each new file, the photos used least recently (a file's
// modification time is its last use, renewed whenever it is read back) are removed until the
// folder is within maxDiskBytes.
class ImageCache : public QObject {
    Q_OBJECT
public:
    static constexpr int maxSide = 400;
    static constexpr qint64 kDefaultMaxDiskBytes = 200LL * 1024 * 1024;

    explicit ImageCache(QString directory, QObject* parent = nullptr);
    // Waits for the reads and writes still running: their answers are handed to this object.
    ~ImageCache() override;
    void setMaxDiskBytes(qint64 bytes) { m_maxDiskBytes = bytes; }
    qint64 maxDiskBytes() const { return m_maxDiskBytes; }
    // Removes the least recently used photos of `directory` until the rest fit in `maxBytes`; `keep`
    // (the file just written) is never removed. Safe on any thread; returns how many were removed.
    static int evictLeastRecentlyUsed(const QString& directory, qint64 maxBytes, const QString& keep = {});
    // The application's folder: "images" under the cache location.
    static QString defaultDirectory();

    static bool isFetchable(const QUrl& url);
    static QString fileNameFor(const QUrl& url);
    QString filePathFor(const QUrl& url) const;
    QString directory() const { return m_directory; }
    // Scales down (never up), keeping the aspect ratio.
    static QImage fitWithinMaxSide(const QImage& image);

    // Starts loading unless the URL is already on its way. The answer is always delivered later,
    // through imageLoaded or imageFailed, never from inside this call.
    void request(const QUrl& url);
    // The image if it is in memory now (a photo shown before in this run).
    QImage cached(const QUrl& url) const;

    QNetworkAccessManager* network() { return &m_network; }

signals:
    void imageLoaded(const QUrl& url, const QImage& image);
    void imageFailed(const QUrl& url);

private:
    void fetch(const QUrl& url);
    void finish(const QUrl& url, const QImage& image);

    QString m_directory;
    QNetworkAccessManager m_network;
    QSet<QUrl> m_pending;
    QCache<QUrl, QImage> m_memory;  // cost in kilobytes
    qint64 m_maxDiskBytes = kDefaultMaxDiskBytes;
    QThreadPool m_jobs;  // file reads and decodes; drained before this object goes
};

// The run's photo cache; the composition root provides it, tests their own.
inline const vx::Provider<ImageCache*> imageCacheProvider{"imageCache", [](vx::Ref&) -> ImageCache* {
    throw std::logic_error("the image cache is made at start-up and given to the root scope");
}};

}  // namespace velkaro
