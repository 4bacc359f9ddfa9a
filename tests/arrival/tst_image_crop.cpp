// Square crop of product photos: geometry, pixels, and the file written.

#include "screens/arrival/image_crop.h"
#include "screens/arrival/image_crop_controller.h"

#include <QImageReader>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velkaro::arrival;

namespace {

// 200×100: red left half, blue right half, with a green 10×10 block at (120, 30).
QImage landscape() {
    // A QImage built from a size starts with undefined pixels, so the two halves below must cover
    // it completely: columns 0 to 99 and 100 to 199.
    QImage image(200, 100, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 100, 100, Qt::red);
    p.fillRect(100, 0, 100, 100, Qt::blue);
    // Painted last, since the blue fill would cover it. It takes columns 120 to 129 and rows 30 to
    // 39.
    p.fillRect(120, 30, 10, 10, Qt::green);
    return image;
}

}  // namespace

// Goes from pure geometry to files: the rectangle rules run without pixels, cropSquare runs on an
// image in memory, and writing and the controller run in a temporary folder. Row tests take their
// values from the _data slot of the same name.
class TestImageCrop : public QObject {
    Q_OBJECT
private slots:
    void initialSquare_data() {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("expected");
        // The side is 0.8 × 100 = 80, centred at x = (200 - 80) / 2 = 60 and y = (100 - 80) / 2 =
        // 10.
        QTest::newRow("landscape: 0.8 of the height") << QSize(200, 100) << QRect(60, 10, 80, 80);
        QTest::newRow("portrait: 0.8 of the width") << QSize(100, 300) << QRect(10, 110, 80, 80);
        // 0.8 of one pixel must still give a side of 1, not round down to nothing.
        QTest::newRow("tiny") << QSize(1, 1) << QRect(0, 0, 1, 1);
        // With no pixels to choose from, the answer is a null rectangle instead of the one-pixel
        // minimum.
        QTest::newRow("empty") << QSize(0, 0) << QRect();
    }
    void initialSquare() {
        QFETCH(QSize, image);
        QFETCH(QRect, expected);
        QCOMPARE(initialCropSquare(image), expected);
    }

    void clampKeepsSquareInside_data() {
        QTest::addColumn<QRect>("requested");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("inside") << QRect(10, 10, 50, 50) << QRect(10, 10, 50, 50);
        // The top left corner stays and the side becomes the smaller of 50 and 30.
        QTest::newRow("not square: shorter side") << QRect(10, 10, 50, 30) << QRect(10, 10, 30, 30);
        // A square that overshoots is moved, not shrunk: x becomes 200 - 50 = 150 and the side
        // stays 50.
        QTest::newRow("dragged past the right edge") << QRect(180, 0, 50, 50) << QRect(150, 0, 50, 50);
        QTest::newRow("dragged above the top") << QRect(5, -20, 40, 40) << QRect(5, 0, 40, 40);
        // Moving cannot help here, so the side drops to 100, the shorter side of the image.
        QTest::newRow("larger than the image") << QRect(0, 0, 500, 500) << QRect(0, 0, 100, 100);
        // The side is raised to 1, so a clamped square always has a pixel to cut.
        QTest::newRow("zero side") << QRect(10, 10, 0, 0) << QRect(10, 10, 1, 1);
    }
    void clampKeepsSquareInside() {
        QFETCH(QRect, requested);
        QFETCH(QRect, expected);
        // Every row is clamped against this one size, so the expected numbers hold only for
        // 200×100.
        QCOMPARE(clampCropSquare(requested, QSize(200, 100)), expected);
    }

    void cropCutsTheChosenArea() {
        // Source pixel (120, 30) lands at (120 - 110, 30 - 20) = (10, 10). The block therefore
        // ends at 19, and the checks on 19 and 20 catch a shift of one pixel.
        const QImage cropped = cropSquare(landscape(), QRect(110, 20, 40, 40));
        QCOMPARE(cropped.size(), QSize(40, 40));
        QCOMPARE(cropped.pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(cropped.pixelColor(10, 10), QColor(Qt::green));  // the block at (120, 30)
        QCOMPARE(cropped.pixelColor(19, 19), QColor(Qt::green));
        QCOMPARE(cropped.pixelColor(20, 20), QColor(Qt::blue));
        // Straddling the halves: left column red, right column blue.
        const QImage middle = cropSquare(landscape(), QRect(80, 0, 40, 40));
        // The cut starts at x = 80, so column 0 is source column 80 and column 39 is source column
        // 119, just short of the green block.
        QCOMPARE(middle.pixelColor(0, 5), QColor(Qt::red));
        QCOMPARE(middle.pixelColor(39, 5), QColor(Qt::blue));
        // A null image comes back as a null image, with no exception.
        QVERIFY(cropSquare(QImage(), QRect(0, 0, 5, 5)).isNull());
    }

    void photoExtensionFromFileNameOnly_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");  // empty: refused
        QTest::newRow("jpg") << "/tmp/a/photo.jpg"
                             << "jpg";
        QTest::newRow("upper case") << "/tmp/a/PHOTO.PNG"
                                    << "png";
        QTest::newRow("last dot") << "/tmp/a/my.photo.jpeg"
                                  << "jpeg";
        // Searching the whole path for the last dot would find the folder's and take "b/photo" as
        // the extension.
        QTest::newRow("no dot in the name, dot in the folder") << "/tmp/a.b/photo"
                                                               << "";
        QTest::newRow("not an image") << "/tmp/a/photo.exe"
                                      << "";
        // Only the part after the last slash counts, so the earlier ".png" does not make "evil.sh"
        // an image.
        QTest::newRow("path trick") << "/tmp/a/x.png/../evil.sh"
                                    << "";
    }
    void photoExtensionFromFileNameOnly() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // A refusal is an empty optional; it becomes an empty string so that one column can hold
        // both outcomes.
        QCOMPARE(photoExtension(path).value_or(QString()), expected);
    }

    void writtenFileFormatMatchesItsExtension_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << "png" << QByteArray("png");
        // Qt names the format "jpeg" whichever of the two extensions the file has.
        QTest::newRow("jpg") << "jpg" << QByteArray("jpeg");
        QTest::newRow("JPEG upper") << "JPEG" << QByteArray("jpeg");
    }
    void writtenFileFormatMatchesItsExtension() {
        QFETCH(QString, extension);
        QFETCH(QByteArray, format);
        QTemporaryDir dir;
        const QString path = writeCroppedImage(landscape(), QRect(0, 0, 60, 60), dir.path(), extension);
        QVERIFY(path.endsWith(QLatin1Char('.') + extension.toLower()));
        QImageReader reader(path);
        // Makes the reader go by the bytes and ignore the extension; otherwise the name could
        // influence the very answer being checked.
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.read().size(), QSize(60, 60));
        // An extension that is not an image type throws instead of returning an empty path.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 writeCroppedImage(landscape(), QRect(0, 0, 5, 5), dir.path(), "sh"));
    }

    void controllerFlow() {
        QTemporaryDir dir;
        const QString source = dir.filePath("photo.png");
        QVERIFY(landscape().save(source));

        ImageCropController crop;
        crop.setOutputDir(dir.path());
        // Both spies are attached before load, because load itself can emit finished when the file
        // is unreadable.
        QSignalSpy finished(&crop, &ImageCropController::finished);
        QSignalSpy failed(&crop, &ImageCropController::failed);
        crop.load(source, "png");
        QVERIFY(crop.loaded());
        QCOMPARE(crop.cropRect(), QRect(60, 10, 80, 80));

        // Takes x, y and one side, so the rectangle is square by construction. These numbers
        // select exactly the green block.
        crop.setCropRect(120, 30, 10);
        QCOMPARE(crop.cropRect(), QRect(120, 30, 10, 10));
        crop.apply();
        // Counted right after apply with no event loop in between, so the result has to be emitted
        // before apply returns.
        QCOMPARE(failed.count(), 0);
        QCOMPARE(finished.count(), 1);
        // Taking the signal out empties the spy, so the next takeFirst gets the one from keep.
        const QString out = finished.takeFirst().at(0).toString();
        // The output folder is also the source's folder, so the crop needs a name of its own to
        // leave the original intact.
        QVERIFY(out != source && out.endsWith(".png"));
        const QImage written(out);
        QCOMPARE(written.size(), QSize(10, 10));
        QCOMPARE(written.pixelColor(5, 5), QColor(Qt::green));

        crop.keep();  // the very file given
        QCOMPARE(finished.takeFirst().at(0).toString(), source);
    }

    void controllerErrors() {
        QTemporaryDir dir;
        // Not an image: the dialog finishes at once with the file unchanged.
        const QString junk = dir.filePath("junk.jpg");
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not an image");
        // Closing flushes the buffered text to disk before the controller reads it.
        f.close();
        ImageCropController unreadable;
        QSignalSpy done(&unreadable, &ImageCropController::finished);
        unreadable.load(junk, "jpg");
        QVERIFY(!unreadable.loaded());
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toString(), junk);

        // A folder that cannot be written: a message, and ready to try again.
        const QString source = dir.filePath("photo.png");
        QVERIFY(landscape().save(source));
        ImageCropController crop;
        // This folder is never created, so loading succeeds and the failure comes only when apply
        // writes.
        crop.setOutputDir(dir.filePath("missing/folder"));
        QSignalSpy failed(&crop, &ImageCropController::failed);
        QSignalSpy finished(&crop, &ImageCropController::finished);
        crop.load(source, "png");
        crop.apply();
        QCOMPARE(finished.count(), 0);
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.at(0).at(0).toString().startsWith(QStringLiteral("Ошибка обрезки: ")));
        // The busy flag must drop on failure too, or it would still report a crop in progress.
        QVERIFY(!crop.cropping());
    }
};

// Images are painted and saved in memory and on disk only, so no window system is needed.
QTEST_GUILESS_MAIN(TestImageCrop)
#include "tst_image_crop.moc"
