#pragma once

// Square crop of a product photo: the geometry the crop view works with and the file it writes.

#include <QImage>
#include <QLoggingCategory>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace velkaro::arrival {

Q_DECLARE_LOGGING_CATEGORY(lcImageCrop)

// The square the view starts with: centred, its side 0.8 of the largest square that fits the image.
QRect initialCropSquare(QSize image);

// The requested square made valid for the image: square (the shorter side wins), at least 1 pixel,
// no larger than the image and moved inside it.
QRect clampCropSquare(QRect square, QSize image);

// The chosen square cut out of the image in the image's own pixels (clamped first); a null image
// when the source is null.
QImage cropSquare(const QImage& image, QRect square);

// Photo extensions a product image may carry, lower-case.
bool isAllowedPhotoExtension(const QString& extension);

// The extension of a picked photo: the text after the last "." of the file name only (never of a
// folder), lower-cased; none when there is no "." or it is not an allowed image type.
std::optional<QString> photoExtension(const QString& filePath);

// Writes the cropped square to `<dir>/<new uuid>.<extension>` encoded in that extension's format,
// so the file name and its content always agree. Returns the file path; throws std::runtime_error
// with a readable message when the image or the file cannot be written.
QString writeCroppedImage(const QImage& image, QRect square, const QString& dir, const QString& extension);

}  // namespace velkaro::arrival
