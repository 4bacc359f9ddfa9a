/*
 * Exercises the barcode scanner part by part and then as a whole page. The framing geometry is
 * compared with worked rectangles, and drawn barcodes travel through a video frame into
 * decodeVideoFrame. A ScannerPageController is then driven by signals emitted on a FakeCamera, so
 * closing, results, torch and error texts need no hardware. Those tests hand the camera over with
 * setFacility, having kept a pointer to it beforehand, and emit through that pointer after start.
 * The last two tests load the real facility and open the QML page, and both expect a machine
 * without a camera.
 */
#include "screens/scanner/barcode_decoder.h"
#include "screens/scanner/framing_geometry.h"
#include "screens/scanner/open_scanner.h"
#include "screens/scanner/qt_camera_barcode_facility.h"
#include "screens/scanner/scanner_page_controller.h"

#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QCameraDevice>
#include <QLibrary>
#include <QMediaDevices>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>

using namespace velkaro::scanner;

namespace {

// A barcode picture as a camera would see it: black modules on white, scaled up, with a margin.
QImage barcodeImage(ZXing::BarcodeFormat format, const std::string& text, int width, int height) {
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format)
                                        .setMargin(10)
                                        .setEncoding(ZXing::CharacterSet::UTF8)
                                        .encode(text, width, height);
    QImage image(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(x, y, matrix.get(x, y) ? 0xFF000000 : 0xFFFFFFFF);
    // The extra 80 by 60 pixels are split evenly, 40 left and right and 30 above and below, which
    // is why pixels are copied to x + 40 and y + 30.
    QImage framed(image.width() + 80, image.height() + 60, QImage::Format_RGB32);
    framed.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) framed.setPixel(x + 40, y + 30, image.pixel(x, y));
    return framed;
}

// The frame a camera hands over: a BGRA video frame holding the picture.
QVideoFrame videoFrame(const QImage& picture) {
    // ARGB32 keeps a pixel as one 32-bit value, which on a little-endian machine lies in memory as
    // B, G, R, A. That matches the frame's format, so rows can be copied without reordering
    // channels.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly)) return {};
    // Rows are copied one at a time because the frame may pad its lines: bytesPerLine can exceed
    // the 4 bytes per pixel that the picture needs.
    for (int y = 0; y < image.height(); ++y)
        memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), image.width() * 4);
    frame.unmap();
    return frame;
}

// A camera the test drives; `torch` stays off because this one has none.
class FakeCamera : public CameraBarcodeFacility {
public:
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void toggleTorch() override { ++torchRequests; }
    void setVideoOutput(QObject*) override {}
    int starts = 0, stops = 0, torchRequests = 0;
};

// Passing nullopt gives a code that was seen but carries no text, which differs from an empty
// string.
DetectedBarcode code(std::optional<QString> raw) {
    return DetectedBarcode{std::move(raw), QStringLiteral("EAN-13")};
}

}  // namespace

class TestCameraScanner : public QObject {
    Q_OBJECT
private slots:
    void framingWindow_data() {
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QRectF>("window");
        // The expected rectangles fit one rule: width is 0.75 of the page held between 200 and
        // 300, height is 0.55 of that width, and the window sits centred but 30 higher. Here 320
        // gives 240 by 132, x = (320 - 240) / 2 = 40 and y = (640 - 132) / 2 - 30 = 224.
        QTest::newRow("phone, 320 wide") << QSizeF(320, 640) << QRectF(40, 224, 240, 132);
        QTest::newRow("lower bound, 200 wide") << QSizeF(200, 400) << QRectF(0, 115, 200, 110);
        // The lower bound wins over the page width, so the window overhangs by 25 on each side and
        // x turns negative.
        QTest::newRow("narrower than the bound") << QSizeF(150, 400) << QRectF(-25, 115, 200, 110);
        QTest::newRow("upper bound, 600 wide") << QSizeF(600, 800) << QRectF(150, 287.5, 300, 165);
        QTest::newRow("desktop, 1280x720") << QSizeF(1280, 720) << QRectF(490, 247.5, 300, 165);
    }
    void framingWindow() {
        QFETCH(QSizeF, page);
        QFETCH(QRectF, window);
        // The qualified name is needed: inside the class, a plain framingWindow would find this
        // test slot and not the function under test.
        QCOMPARE(velkaro::scanner::framingWindow(page), window);
    }

    void veilCutsRoundedWindowAndBracketsHugCorners() {
        const QSizeF page(320, 640);
        const QRectF window = velkaro::scanner::framingWindow(page);
        const QPainterPath veil = framingVeil(page, window);
        QVERIFY(veil.contains(QPointF(5, 5)));                         // the page around is veiled
        QVERIFY(!veil.contains(window.center()));                      // the window is clear
        // With a circular corner this point is veiled only if the radius is above about 5.1, since
        // its distance to the arc's centre, (r - 1.5) times the root of 2, must exceed r.
        QVERIFY(veil.contains(window.topLeft() + QPointF(1.5, 1.5)));  // outside the rounded corner
        QVERIFY(!veil.contains(window.topLeft() + QPointF(16, 3)));    // inside, past the rounding
        const QPainterPath brackets = framingBrackets(window);
        QCOMPARE(brackets.boundingRect(), window);
        // A path's contains treats open lines as closed shapes, so this also shows that the
        // corners are separate pieces; one outline around the window would cover the centre.
        QVERIFY(!brackets.contains(window.center()));
        // Each bracket ends 24 from its corner on both edges.
        QCOMPARE(brackets.elementAt(0), QPointF(window.left(), window.top() + 24));
        // The order of drawing is fixed too. For the window at (40, 224) sized 240 by 132, the
        // path starts on the left edge at (40, 248) and ends on the bottom edge at (256, 356).
        const auto last = brackets.elementAt(brackets.elementCount() - 1);
        QCOMPARE(QPointF(last), QPointF(window.right() - 24, window.bottom()));
    }

    void framesDecodeToTheirText_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formatName");
        // The final 5 is the EAN-13 check digit: 4 + 3 * 6 + 3 * 1 = 25, and 5 more reaches a
        // multiple of ten. A changed number needs its check digit worked out again.
        QTest::newRow("EAN-13") << int(ZXing::BarcodeFormat::EAN13) << "4600000000015"
                                << "EAN-13";
        QTest::newRow("Code 128") << int(ZXing::BarcodeFormat::Code128) << "SKU-0042/b"
                                  << "Code128";
        QTest::newRow("QR, Cyrillic") << int(ZXing::BarcodeFormat::QRCode) << "Молоко 3,2% 1 л"
                                      << "QRCode";
    }
    void framesDecodeToTheirText() {
        QFETCH(int, format);
        QFETCH(QString, text);
        QFETCH(QString, formatName);
        const auto zxFormat = static_cast<ZXing::BarcodeFormat>(format);
        const bool square = zxFormat == ZXing::BarcodeFormat::QRCode;
        // toStdString yields UTF-8, the encoding barcodeImage tells the writer to use; the
        // Cyrillic row depends on the two agreeing.
        const QImage image =
            barcodeImage(zxFormat, text.toStdString(), square ? 240 : 400, square ? 240 : 120);
        const QList<DetectedBarcode> found = decodeVideoFrame(videoFrame(image));
        // A failed comparison leaves the test here, so first() is not reached on an empty list.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().rawValue, std::optional<QString>(text));
        QCOMPARE(found.first().format, formatName);
    }

    void frameWithoutBarcodeFindsNothing() {
        QImage blank(320, 240, QImage::Format_RGB32);
        blank.fill(Qt::gray);
        QVERIFY(decodeVideoFrame(videoFrame(blank)).isEmpty());
        QVERIFY(decodeVideoFrame(QVideoFrame()).isEmpty());
    }

    void firstCodeClosesThePageOnce() {
        ScannerPageController page;
        auto camera = std::make_unique<FakeCamera>();
        // The guarded pointer is taken before ownership moves to the page, and it turns null by
        // itself when the camera is destroyed, which the last check waits for.
        QPointer<FakeCamera> cameraRef = camera.get();
        page.setFacility(std::move(camera));
        page.start();
        QSignalSpy closed(&page, &ScannerPageController::closed);

        emit cameraRef->detected({});                                 // a frame without codes
        // The second code has text, yet the page stays open: the first entry decides for the whole
        // frame.
        emit cameraRef->detected({code(std::nullopt), code("111")});  // the first has no text
        QCOMPARE(closed.size(), 0);
        emit cameraRef->detected({code("4600000000011")});
        emit cameraRef->detected({code("4600000000028")});  // the second detection is ignored
        QCOMPARE(closed.size(), 1);
        QCOMPARE(page.result(), std::optional<QString>("4600000000011"));
        // The camera must outlive the signal it is still emitting, so it is stopped at once but
        // deleted only later, when the event loop runs.
        QVERIFY(cameraRef && cameraRef->stops == 1);
        QTRY_VERIFY(!cameraRef);  // the camera is released with the page
    }

    void pageResultBecomesCode_data() {
        QTest::addColumn<bool>("viaBack");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("hasCode");
        QTest::newRow("code") << false << "4600000000011" << true;
        // An empty text and "-1" still close the page, but scannerResultCode turns both into no
        // code, the same answer as the back arrow.
        QTest::newRow("empty raw value") << false << "" << false;
        QTest::newRow("minus one") << false << "-1" << false;
        QTest::newRow("back arrow") << true << "" << false;
    }
    void pageResultBecomesCode() {
        QFETCH(bool, viaBack);
        QFETCH(QString, raw);
        QFETCH(bool, hasCode);
        ScannerPageController page;
        auto camera = std::make_unique<FakeCamera>();
        FakeCamera* cameraRef = camera.get();
        page.setFacility(std::move(camera));
        page.start();
        if (viaBack)
            page.back();
        else
            emit cameraRef->detected({code(raw)});
        QVERIFY(page.isClosed());
        QCOMPARE(scannerResultCode(page.result()), hasCode ? std::optional<QString>(raw) : std::nullopt);
    }

    void torchIconFlipsEvenWithoutTorch() {
        ScannerPageController page;
        auto camera = std::make_unique<FakeCamera>();
        FakeCamera* cameraRef = camera.get();
        page.setFacility(std::move(camera));
        page.start();
        // FakeCamera only counts the request and reports nothing back, so the flag that flips is
        // the page's own; each press is still passed on to the camera.
        page.toggleTorch();
        QVERIFY(page.torchOn());
        page.toggleTorch();
        QVERIFY(!page.torchOn());
        QCOMPARE(cameraRef->torchRequests, 2);
    }

    void errorMessages_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("message");
        QTest::newRow("permission")
            << int(CameraErrorKind::PermissionDenied) << ""
            << "Разрешение на использование камеры отклонено.\n\nОткройте Настройки → "
               "Приложения → Velkaro → Камера → Разрешить";
        QTest::newRow("not supported") << int(CameraErrorKind::NotSupported) << ""
                                       << "Камера не поддерживается на этом устройстве";
        QTest::newRow("other, with text") << int(CameraErrorKind::Failure) << "Устройство занято"
                                          << "Ошибка камеры: Устройство занято";
        QTest::newRow("other, no text") << int(CameraErrorKind::Failure) << ""
                                        << "Ошибка камеры: cameraFailure";
    }
    void errorMessages() {
        QFETCH(int, kind);
        QFETCH(QString, detail);
        QFETCH(QString, message);
        ScannerPageController page;
        auto camera = std::make_unique<FakeCamera>();
        FakeCamera* cameraRef = camera.get();
        page.setFacility(std::move(camera));
        page.start();
        QVERIFY(!page.hasError());
        // The table's empty detail stands for no detail at all, so it is sent as nullopt; the
        // message then ends in the fallback word cameraFailure.
        emit cameraRef->failed(CameraErrorKind(kind),
                               detail.isEmpty() ? std::nullopt : std::optional(detail));
        QVERIFY(page.hasError());
        QCOMPARE(page.errorMessage(), message);
        QVERIFY(!page.isClosed());
    }

    // The real page on a machine without a camera: the error view, and back returns none.
    // The camera lives in a module of its own beside the program; the facility loads it on start and
    // passes its reports on as its own signals.
    void facilityReachesTheCameraThroughItsModule() {
        QLibrary module(QtCameraBarcodeFacility::modulePath());
        QVERIFY2(module.load(), qPrintable(module.errorString()));
        QVERIFY(module.resolve(kCameraSessionEntry));
        if (!QMediaDevices::videoInputs().isEmpty()) QSKIP("this machine has a camera");

        QtCameraBarcodeFacility facility;
        // The spy is attached before start so that a failure reported during the call itself is
        // counted as well.
        QSignalSpy failed(&facility, &CameraBarcodeFacility::failed);
        facility.start();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).value<CameraErrorKind>(), CameraErrorKind::NotSupported);
        facility.stop();
    }

    void pageWithoutCameraShowsErrorAndReturnsNone() {
        // Declared first so that it is destroyed last, after the component and the window made
        // from it.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nWindow { width: 360; height: 640; Item { objectName: \"button\" } }", QUrl());
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        window->show();
        auto* button = window->findChild<QQuickItem*>("button");
        QVERIFY(button);

        // The outer optional tells whether openScanner has returned, the inner one holds the code
        // or none. Without both levels, still waiting and closed without a code would look alike.
        std::optional<std::optional<QString>> answer;
        // The lambda is kept in a named variable because the coroutine reaches its captures
        // through the closure object, which must live until the coroutine resumes.
        auto run = [&]() -> QCoro::Task<> { answer = co_await openScanner(button); };
        // The task runs at once up to its first suspension, so the page can be looked up on the
        // next line.
        run();
        auto* page = window->contentItem()->findChild<QQuickItem*>("scannerPage");
        QVERIFY(page);
        QTRY_COMPARE(page->size(), QSizeF(360, 640));
        auto* controller = page->findChild<ScannerPageController*>();
        QVERIFY(controller);
        QTRY_VERIFY(controller->hasError());
        QCOMPARE(controller->errorMessage(), QStringLiteral("Камера не поддерживается на этом устройстве"));
        auto* overlay = page->findChild<QQuickItem*>("scannerOverlay");
        // The same framing rule on the 360 by 640 page: 0.75 * 360 = 270, 0.55 * 270 = 148.5, x =
        // 45 and y = 245.75 - 30 = 215.75.
        QCOMPARE(overlay->property("framingRect").toRectF(), QRectF(45, 215.75, 270, 148.5));
        // An error alone does not finish the call; the caller keeps waiting until the user goes
        // back.
        QVERIFY(!answer);

        QMetaObject::invokeMethod(controller, "back");
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::nullopt);
        QTRY_VERIFY(!window->contentItem()->findChild<QQuickItem*>("scannerPage"));
    }
};

// Supplies a main with the application object that the windows and the waiting checks rely on.
QTEST_MAIN(TestCameraScanner)
#include "tst_camera_scanner.moc"
