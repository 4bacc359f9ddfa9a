/*
 * Turns an image URL into a painted photo and a status for QML to follow. Each change of URL or
 * cache runs load(), which drops the old photo, tries the cache's memory and otherwise subscribes
 * to its signals and sends a request. The answer sets m_image and the status, and paint() draws
 * whatever m_image holds.
 */
#include "widgets/cached_image_widget.h"

#include "app/provider_scope.h"
#include "widgets/cached_image_cache.h"

#include <QPainter>
#include <QPainterPath>

namespace velkaro {

CachedImageView::CachedImageView(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

// A width of 0, as before layout, gets the larger icon.
int CachedImageView::placeholderIconSize(qreal width) {
    return width > 0 && width < 60 ? 20 : 32;
}

// For a 200×100 image in a 100×100 box at the origin, Cover gives 200×100 at x = -50 and Contain
// gives 100×50 at y = 25. An empty image or box gives the box back.
QRectF CachedImageView::targetRect(const QSizeF& image, const QRectF& box, Fit fit) {
    if (image.isEmpty() || box.isEmpty() || fit == Fill) return box;
    const QSizeF size =
        image.scaled(box.size(), fit == Cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void CachedImageView::setImageUrl(const QString& url) {
    if (m_imageUrl == url) return;
    m_imageUrl = url;
    emit imageUrlChanged();
    load();
}

void CachedImageView::setFit(Fit fit) {
    if (m_fit == fit) return;
    m_fit = fit;
    emit fitChanged();
    update();
}

void CachedImageView::setRadius(qreal radius) {
    if (qFuzzyCompare(m_radius, radius)) return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void CachedImageView::setCache(ImageCache* cache) {
    m_cache = cache;
    load();
}

// A failed lookup is not remembered: the pointer stays null and the next load() asks the scope
// again.
ImageCache* CachedImageView::cache() {
    // A view's photos come from its scope's cache; the QML context is known before any binding runs.
    if (!m_cache) {
        if (vx::ProviderContainer* container = ProviderScope::containerOf(this)) {
            try {
                // The provider throws when no scope supplies a cache; load() then reports Error
                // instead of letting the exception out.
                m_cache = container->read(imageCacheProvider);
            } catch (const std::exception&) {
                m_cache = nullptr;
            }
        }
    }
    return m_cache;
}

// Going from one loading photo straight to another emits nothing, since the status stays Loading.
void CachedImageView::setStatus(Status status) {
    if (m_status == status) return;
    m_status = status;
    emit statusChanged();
}

void CachedImageView::load() {
    // Drops the subscriptions for the previous URL, so its late answer cannot reach this view.
    disconnect(m_loaded);
    disconnect(m_failed);
    m_image = QImage();
    update();
    if (m_imageUrl.trimmed().isEmpty()) {
        m_url = QUrl();
        setStatus(Empty);
        return;
    }
    m_url = QUrl(m_imageUrl);
    ImageCache* source = cache();
    if (!source) {
        setStatus(Error);
        return;
    }
    // A photo shown before in this run appears at once, without a loading phase.
    if (const QImage image = source->cached(m_url); !image.isNull()) {
        m_image = image;
        update();
        setStatus(Ready);
        return;
    }
    setStatus(Loading);
    // The cache's signals go to every subscribed view, so each handler picks out its own URL. The
    // first match ends both subscriptions; later loads of the same URL by other views leave this
    // one alone.
    m_loaded = connect(source, &ImageCache::imageLoaded, this, [this](const QUrl& url, const QImage& image) {
        if (url != m_url) return;
        disconnect(m_loaded);
        disconnect(m_failed);
        m_image = image;
        update();
        setStatus(Ready);
    });
    m_failed = connect(source, &ImageCache::imageFailed, this, [this](const QUrl& url) {
        if (url != m_url) return;
        disconnect(m_loaded);
        disconnect(m_failed);
        setStatus(Error);
    });
    source->request(m_url);
}

void CachedImageView::paint(QPainter* painter) {
    if (m_image.isNull()) return;
    const QRectF box = boundingRect();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    // Clipping rounds the corners and also cuts off what Cover lets hang over the box.
    painter->setClipPath(clip);
    painter->drawImage(targetRect(m_image.size(), box, m_fit), m_image);
}

}  // namespace velkaro
