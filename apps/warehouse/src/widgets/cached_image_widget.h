#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>

namespace velkaro {

class ImageCache;

// Paints one photo from ImageCache, fitted into the item and clipped to `radius`. The QML
// CachedImageWidget puts the placeholders and the fades around it.
class CachedImageView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString imageUrl READ imageUrl WRITE setImageUrl NOTIFY imageUrlChanged)
    Q_PROPERTY(Fit fit READ fit WRITE setFit NOTIFY fitChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
public:
    enum Fit { Cover, Contain, Fill };
    Q_ENUM(Fit)
    // Empty: no URL (the missing-image placeholder shows); Error: the photo could not be had.
    enum Status { Empty, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit CachedImageView(QQuickItem* parent = nullptr);

    QString imageUrl() const { return m_imageUrl; }
    void setImageUrl(const QString& url);
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    Status status() const { return m_status; }

    // The placeholder's icon: 20 in a box narrower than 60, else 32.
    Q_INVOKABLE static int placeholderIconSize(qreal width);
    // Where the image lands inside `box` for the given fit (may overflow the box for Cover).
    static QRectF targetRect(const QSizeF& image, const QRectF& box, Fit fit);

    // Tests give their own cache; by default the view's scope provides it.
    void setCache(ImageCache* cache);

    void paint(QPainter* painter) override;

signals:
    void imageUrlChanged();
    void fitChanged();
    void radiusChanged();
    void statusChanged();

private:
    void load();
    void setStatus(Status status);
    ImageCache* cache();

    QString m_imageUrl;
    QUrl m_url;
    Fit m_fit = Cover;
    qreal m_radius = 0;
    Status m_status = Empty;
    QImage m_image;
    ImageCache* m_cache = nullptr;
    QMetaObject::Connection m_loaded, m_failed;
};

}  // namespace velkaro
