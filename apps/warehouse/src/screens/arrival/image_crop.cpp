/*
 * Geometry and file output for a square crop, written as free functions that keep no state between
 * calls. writeCroppedImage() checks the extension, cuts through cropSquare(), which clamps the
 * request first, and encodes the result. The same extension list decides which photos may be
 * picked and which files may be written.
 */
#include "screens/arrival/image_crop.h"

#include "common/ids.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

#include <algorithm>
#include <stdexcept>

namespace velkaro::arrival {

Q_LOGGING_CATEGORY(lcImageCrop, "velkaro.arrival.crop")

QRect initialCropSquare(QSize image) {
    if (image.isEmpty()) return {};
    // The lower bound matters for a 1x1 image, where int(0.8) would give 0. For 1000x600 the side
    // is 480, placed at (260, 60).
    const int side = std::max(1, int(std::min(image.width(), image.height()) * 0.8));
    return QRect((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

QRect clampCropSquare(QRect square, QSize image) {
    if (image.isEmpty()) return {};
    int side = std::min(square.width(), square.height());
    // The empty check above keeps the upper bounds valid for std::clamp. A 300x200 request at
    // (900, 500) in a 1000x600 image becomes 200x200 at (800, 400).
    side = std::clamp(side, 1, std::min(image.width(), image.height()));
    const int x = std::clamp(square.x(), 0, image.width() - side);
    const int y = std::clamp(square.y(), 0, image.height() - side);
    return QRect(x, y, side, side);
}

QImage cropSquare(const QImage& image, QRect square) {
    if (image.isNull()) return {};
    // QImage::copy() pads areas outside the image, so clamping comes first.
    return image.copy(clampCropSquare(square, image.size()));
}

bool isAllowedPhotoExtension(const QString& extension) {
    static const QStringList allowed{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                     QStringLiteral("webp")};
    // The match is case-sensitive, so callers lower-case first.
    return allowed.contains(extension);
}

std::optional<QString> photoExtension(const QString& filePath) {
    const QString name = QFileInfo(filePath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return std::nullopt;
    // "photo.final.JPG" gives "jpg"; a name ending in "." gives an empty text, which is refused.
    const QString extension = name.mid(dot + 1).toLower();
    if (!isAllowedPhotoExtension(extension)) return std::nullopt;
    return extension;
}

QString writeCroppedImage(const QImage& image, QRect square, const QString& dir, const QString& extension) {
    const QString ext = extension.toLower();
    if (!isAllowedPhotoExtension(ext))
        throw std::runtime_error("unsupported image type: " + ext.toStdString());
    const QImage cropped = cropSquare(image, square);
    if (cropped.isNull()) throw std::runtime_error("the image could not be read");
    const QString path =
        QDir(dir).filePath(newUuid() + QLatin1Char('.') + ext);
    QImageWriter writer(path, ext == QLatin1String("jpg") ? QByteArray("jpeg") : ext.toLatin1());
    if (!writer.write(cropped)) throw std::runtime_error(writer.errorString().toStdString());
    return path;
}

}  // namespace velkaro::arrival
