/*
 * Holds one photo and its crop square for the dialog. load() must come first, since it fills the
 * image that setCropRect() clamps against and apply() cuts from. An unreadable photo, keep() and a
 * successful apply() all end in finished() with a file path, while a failed write emits failed()
 * instead.
 */
#include "screens/arrival/image_crop_controller.h"

#include "common/error_text.h"
#include "screens/arrival/image_crop.h"

#include <QDir>
#include <QImageReader>

#include <exception>

namespace velkaro::arrival {

ImageCropController::ImageCropController(QObject* parent) : QObject(parent), m_outputDir(QDir::tempPath()) {}

void ImageCropController::load(const QString& sourcePath, const QString& extension) {
    m_sourcePath = sourcePath;
    m_extension = extension.toLower();
    QImageReader reader(sourcePath);
    // Applies the orientation stored in the photo, so the size and the crop square refer to the
    // upright picture.
    reader.setAutoTransform(true);
    m_image = reader.read();
    if (m_image.isNull()) {
        qCDebug(lcImageCrop).noquote()
            << QString::fromUtf8("⚠️ Load image for crop: ") + reader.errorString();
        emit finished(sourcePath);
        return;
    }
    m_loaded = true;
    m_cropRect = initialCropSquare(m_image.size());
    emit loadedChanged();
    emit cropRectChanged();
}

void ImageCropController::setCropRect(int x, int y, int side) {
    const QRect next = clampCropSquare(QRect(x, y, side, side), m_image.size());
    // Requests that clamp to the same square, such as a drag past the edge, emit nothing.
    if (next == m_cropRect) return;
    m_cropRect = next;
    emit cropRectChanged();
}

void ImageCropController::apply() {
    if (m_cropping) return;
    m_cropping = true;
    emit croppingChanged();
    QString path;
    QString error;
    try {
        // The crop keeps the source's own type, so the name and the content agree on upload.
        const QString extension = isAllowedPhotoExtension(m_extension) ? m_extension : QStringLiteral("png");
        path = writeCroppedImage(m_image, m_cropRect, m_outputDir, extension);
    } catch (const std::exception& e) {
        error = errorText(e);
    }
    // The flag drops only on failure; after a success it stays up and further apply() calls return
    // at once.
    if (!error.isNull()) {
        m_cropping = false;
        emit croppingChanged();
        emit failed(QStringLiteral("Ошибка обрезки: ") + error);
        return;
    }
    emit finished(path);
}

void ImageCropController::keep() {
    emit finished(m_sourcePath);
}

}  // namespace velkaro::arrival
