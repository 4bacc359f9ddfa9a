#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

namespace velkaro::arrival {

// State of the square crop dialog. The view shows `imageUrl`, draws `cropRect` (image pixels) and
// moves or resizes it through setCropRect; "Применить" calls apply(), "Без обрезки" keep().
class ImageCropController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl imageUrl READ imageUrl NOTIFY loadedChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY loadedChanged)
    Q_PROPERTY(QRect cropRect READ cropRect NOTIFY cropRectChanged)
    Q_PROPERTY(bool cropping READ cropping NOTIFY croppingChanged)
public:
    explicit ImageCropController(QObject* parent = nullptr);

    // Reads the photo; a photo that cannot be read as an image closes the dialog with the source
    // file unchanged (finished(sourcePath)).
    Q_INVOKABLE void load(const QString& sourcePath, const QString& extension);
    // Moves or resizes the square; it is kept square and inside the image.
    Q_INVOKABLE void setCropRect(int x, int y, int side);
    // Writes the cropped square to the temporary folder and finishes with that file; a failure
    // reports "Ошибка обрезки: …" and leaves the dialog ready to try again.
    Q_INVOKABLE void apply();
    // Finishes with the very file that was given.
    Q_INVOKABLE void keep();

    QUrl imageUrl() const { return m_loaded ? QUrl::fromLocalFile(m_sourcePath) : QUrl(); }
    bool loaded() const { return m_loaded; }
    QSize imageSize() const { return m_image.size(); }
    QRect cropRect() const { return m_cropRect; }
    bool cropping() const { return m_cropping; }

    // Where cropped files go; the system temporary folder unless a test sets another.
    void setOutputDir(const QString& dir) { m_outputDir = dir; }

signals:
    void loadedChanged();
    void cropRectChanged();
    void croppingChanged();
    void finished(const QString& path);
    void failed(const QString& message);

private:
    QString m_sourcePath;
    QString m_extension;
    QString m_outputDir;
    QImage m_image;
    QRect m_cropRect;
    bool m_loaded = false;
    bool m_cropping = false;
};

}  // namespace velkaro::arrival
