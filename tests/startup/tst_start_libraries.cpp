// Which libraries the program has loaded: none of those only later screens need while its sign-in
// form is up (the program itself, started as a user would), and each of them once its module is
// first used (here, in this process, which links none of them).

#include "data/realtime/realtime_client.h"
#include "services/device_position.h"
#include "services/printing/printer_discovery.h"
#include "services/printing/printer_service.h"
#include "support/run_task.h"
#include "updates/app_release.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace velkaro;

namespace {

// The libraries only later screens need: Bluetooth printers, positioning, printing and its widgets,
// realtime's websocket, SVG (brought by the image-format plug-ins an image of unstated format loads),
// and the cryptography of the release check. Qt's by their short names, the others by their own.
const QStringList kLaterLibraries = {QStringLiteral("Bluetooth"),    QStringLiteral("Positioning"),
                                     QStringLiteral("PrintSupport"), QStringLiteral("Widgets"),
                                     QStringLiteral("WebSockets"),   QStringLiteral("Svg"),
                                     QStringLiteral("crypto")};

// The libraries a process has mapped: Qt's by their short names ("Core", "Bluetooth"), the others by
// their names without "lib" ("crypto").
QStringList qtLibraries(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression library(QStringLiteral("/lib(?:Qt6)?(\\w+)\\.so"));
    QStringList names;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QRegularExpressionMatch match = library.match(QString::fromLocal8Bit(line));
        if (match.hasMatch() && !names.contains(match.captured(1))) names.append(match.captured(1));
    }
    return names;
}

QStringList loadedLaterLibraries(qint64 pid) {
    QStringList loaded;
    const QStringList all = qtLibraries(pid);
    for (const QString& name : kLaterLibraries)
        if (all.contains(name)) loaded.append(name);
    return loaded;
}

bool ownProcessHas(const QString& library) {
    return qtLibraries(QCoreApplication::applicationPid()).contains(library);
}

}  // namespace

class TestStartLibraries : public QObject {
    Q_OBJECT

private slots:
    void signInFormLoadsNoneOfTheLaterLibraries() {
        const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("velkaro"));
        if (!QFileInfo(program).isExecutable()) QSKIP("the program is not built beside the tests");
        QTemporaryDir scratch;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velkaro.auth.form.info=true"));
        // No stored session: the program comes up at its sign-in form. The backend is not reached there.
        environment.insert(QStringLiteral("VELKARO_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
        environment.insert(QStringLiteral("VELKARO_BACKEND_KEY"), QStringLiteral("sb_publishable_start"));
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            environment.insert(QString::fromLatin1(name), scratch.filePath(QString::fromLatin1(name)));
        environment.insert(QStringLiteral("VELKARO_CONFIG"), scratch.filePath(QStringLiteral("velkaro.conf")));
        environment.insert(QStringLiteral("VELKARO_DB_PATH"), scratch.filePath(QStringLiteral("velkaro.db")));

        QProcess velkaro;
        velkaro.setProcessEnvironment(environment);
        velkaro.start(program, {});
        QVERIFY(velkaro.waitForStarted());
        QByteArray log;
        QElapsedTimer clock;
        clock.start();
        while (!log.contains("sign-in form shown") && velkaro.state() == QProcess::Running && clock.elapsed() < 60000) {
            velkaro.waitForReadyRead(100);
            log += velkaro.readAllStandardError();
        }
        const QStringList loaded = loadedLaterLibraries(velkaro.processId());
        const QStringList all = qtLibraries(velkaro.processId());
        velkaro.kill();
        velkaro.waitForFinished();
        QVERIFY2(log.contains("sign-in form shown"), log.right(2000).constData());
        QVERIFY2(all.contains(QStringLiteral("Quick")), qPrintable(all.join(u' ')));
        QVERIFY2(loaded.isEmpty(), qPrintable(loaded.join(u' ')));
    }

    // Each module brings its library at its first use; nothing before it has.
    void eachModuleLoadsItsLibraryAtFirstUse_data() {
        QTest::addColumn<QString>("library");
        QTest::addColumn<std::function<void()>>("use");
        // First: the later rows bring the network's TLS, which loads the same library.
        QTest::newRow("release check") << QStringLiteral("crypto") << std::function<void()>([] {
            updates::AppRelease release;
            release.platform = QStringLiteral("linux");
            release.version = QStringLiteral("1.0.0");
            release.sha256 = QByteArray(64, 'a');
            release.sizeBytes = 1;
            release.signature = QByteArray(64, 'A').toBase64();
            // Any well-formed Ed25519 key: the signature only has to reach the check.
            QVERIFY(!updates::releaseSignatureProblem(release, QString::fromLatin1(QByteArray(32, 'k').toBase64()))
                         .isEmpty());
        });
        QTest::newRow("printer search") << QStringLiteral("Bluetooth") << std::function<void()>([] {
            BluetoothPrinterDiscovery search;
            search.start();
        });
        QTest::newRow("device position") << QStringLiteral("Positioning") << std::function<void()>([] {
            DevicePosition position;
            position.request(1000, {});
        });
        QTest::newRow("realtime connection") << QStringLiteral("WebSockets") << std::function<void()>([] {
            RealtimeClient client(QUrl(QStringLiteral("ws://127.0.0.1:9/realtime/v1")), QStringLiteral("key"),
                                  [] { return QString(); });
            client.connectSocket();
        });
    }

    void eachModuleLoadsItsLibraryAtFirstUse() {
        QFETCH(QString, library);
        QFETCH(std::function<void()>, use);
        QVERIFY(!ownProcessHas(library));
        use();
        QVERIFY(ownProcessHas(library));
    }

    // Listing the printers and making a receipt's document go through the print server and the
    // PDF writer, neither of which needs the widget or printing libraries.
    void printingLoadsNoWidgets() {
        PrinterService service;
        runTask(service.getAvailablePrinters());
        runTask(service._generateReceiptPdf(ReceiptData{}, ReceiptConfig{}));
        QVERIFY(!ownProcessHas(QStringLiteral("PrintSupport")));
        QVERIFY(!ownProcessHas(QStringLiteral("Widgets")));
    }

    // The dialog program carries them instead; wrong arguments end it before any dialog.
    void printDialogProgramRefusesWrongArguments() {
        const QString program =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/print-dialog"));
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
        for (const QStringList& arguments :
             {QStringList{}, QStringList{QStringLiteral("Чек"), QStringLiteral("abc"), QStringLiteral("100")},
              QStringList{QStringLiteral("Чек"), QStringLiteral("136"), QStringLiteral("-1")}}) {
            QProcess dialog;
            dialog.start(program, arguments);
            QVERIFY(dialog.waitForFinished(30000));
            QCOMPARE(dialog.exitCode(), 2);
        }
    }
};

QTEST_MAIN(TestStartLibraries)
#include "tst_start_libraries.moc"
