/*
 * Finds the barcodes in a picture with ZXing and returns them as format and text pairs. A video
 * frame is first turned into an image and then takes the same path; a null image or invalid frame
 * gives an empty list.
 */
#include "screens/scanner/barcode_decoder.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QVideoFrame>

namespace velkaro::scanner {

QList<DetectedBarcode> decodeBarcodes(const QImage& image) {
    if (image.isNull()) return {};
    // Luminance is all the reader needs; one byte per pixel keeps a camera frame cheap to scan.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows gray's pixels, so gray must outlive the scan. The row stride is passed
    // because QImage pads rows to four bytes: a width of 641 takes 644.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);

    QList<DetectedBarcode> found;
    for (const auto& result : ZXing::ReadBarcodes(view, hints)) {
        if (result.format() == ZXing::BarcodeFormat::None) continue;
        DetectedBarcode barcode;
        barcode.format = QString::fromLatin1(ZXing::ToString(result.format()));
        // A result that is not valid stays in the list with its format, but its rawValue is left
        // unset.
        if (result.isValid()) barcode.rawValue = QString::fromStdString(result.text());
        found.append(barcode);
    }
    return found;
}

QList<DetectedBarcode> decodeVideoFrame(const QVideoFrame& frame) {
    if (!frame.isValid()) return {};
    return decodeBarcodes(frame.toImage());
}

}  // namespace velkaro::scanner
