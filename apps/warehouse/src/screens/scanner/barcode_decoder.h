#pragma once

#include <QList>
#include <QString>

#include <optional>

class QImage;
class QVideoFrame;

namespace velkaro::scanner {

// One barcode the camera read; a barcode whose content could not be read as text has no raw value.
struct DetectedBarcode {
    std::optional<QString> rawValue;
    QString format;
};

// Every barcode found in the picture, of any format, in the order they were found.
QList<DetectedBarcode> decodeBarcodes(const QImage& image);

// The path of a camera frame: the frame's picture, then decodeBarcodes.
QList<DetectedBarcode> decodeVideoFrame(const QVideoFrame& frame);

}  // namespace velkaro::scanner
