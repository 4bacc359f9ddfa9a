// Every route and scene the screenshot program offers renders offscreen: it loads, settles without
// a QML warning and gives a picture of the asked size that is not empty (the program checks both
// in strict mode and fails with the reason).
//
// The rows are many and each starts the program, so ctest runs them in shards side by side:
// `tst_screens --shard K/N` takes every N-th row from the K-th (counting from 1).

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int exitCode = -1;
    QString errors;
    bool timedOut = false;
};

// Generous: a loaded machine starts a debug build slowly. The program ends itself after a minute.
constexpr int kRunLimitMs = 150000;

Run runProgram(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VELKARO_SCREENS_PROGRAM), arguments);
    Run run;
    if (!process.waitForFinished(kRunLimitMs)) {
        process.kill();
        process.waitForFinished();
        run.errors = QStringLiteral("velkaro-screens: did not finish: ") + process.errorString() + u'\n' +
                     QString::fromUtf8(process.readAllStandardError());
        run.timedOut = true;
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromUtf8(process.readAllStandardError());
    // Waits the program gives up on under load, not a fault of the screen: worth one more try.
    run.timedOut = run.errors.contains(QLatin1String("velkaro-screens: timed out"));
    return run;
}

// The program logs everything the application says to stderr; a failure needs only its own
// reason (and the QML warnings it lists), or else the last lines, so a cut CI log still shows it.
QString shortErrors(const QString& errors) {
    const int reason = errors.lastIndexOf(QLatin1String("velkaro-screens: "));
    QString text;
    if (reason >= 0) {
        text = errors.mid(reason);
    } else {
        QStringList lines = errors.split(u'\n', Qt::SkipEmptyParts);
        if (lines.size() > 12) lines = lines.mid(lines.size() - 12);
        text = lines.join(u'\n');
    }
    constexpr int kLimit = 1500;
    if (text.size() > kLimit) text = text.left(kLimit) + QStringLiteral(" […]");
    return text.trimmed().isEmpty() ? QStringLiteral("(no output)") : text;
}

int g_shard = 0;  // from 0
int g_shards = 1;

}  // namespace

class TestScreens : public QObject {
    Q_OBJECT

private slots:
    void rendersEveryRouteAndScene_data();
    void rendersEveryRouteAndScene();
    void refusesWhatItDoesNotKnow_data();
    void refusesWhatItDoesNotKnow();
};

void TestScreens::rendersEveryRouteAndScene_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QSize>("size");
    QProcess list;
    list.start(QStringLiteral(VELKARO_SCREENS_PROGRAM), {QStringLiteral("--list")});
    QVERIFY2(list.waitForFinished(kRunLimitMs), "the program did not list its routes");
    const QStringList lines =
        QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    int routes = 0;
    int row = 0;
    for (const QString& line : lines) {
        const QString kind = line.section(u' ', 0, 0);
        const QString name = line.section(u' ', 1).section(u'\t', 0, 0);
        if (kind == QLatin1String("route")) ++routes;
        if (kind != QLatin1String("route") && kind != QLatin1String("scene")) continue;
        if (row++ % g_shards != g_shard) continue;
        // Routes wide and light, scenes narrow and dark: both themes and both layouts get drawn.
        if (kind == QLatin1String("route")) {
            QTest::newRow(qPrintable(name))
                << QStringList{QStringLiteral("--route"), name} << QSize(1280, 720);
        } else {
            QTest::newRow(qPrintable(name)) << QStringList{QStringLiteral("--scene"), name,
                                                           QStringLiteral("--theme"), QStringLiteral("dark")}
                                            << QSize(390, 844);
        }
    }
    QVERIFY2(routes > 0, "the program listed no routes");
    if (row <= g_shard) QSKIP("no row falls to this shard");
}

void TestScreens::rendersEveryRouteAndScene() {
    QFETCH(QStringList, arguments);
    QFETCH(QSize, size);
    const QString row = QString::fromUtf8(QTest::currentDataTag());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("screen.png"));
    const QStringList call = QStringList{out,
                                         QStringLiteral("--strict"),
                                         QStringLiteral("--settle-ms"),
                                         QStringLiteral("150"),
                                         QStringLiteral("--size"),
                                         QStringLiteral("%1x%2").arg(size.width()).arg(size.height())} +
                             arguments;
    Run run = runProgram(call);
    if (run.exitCode != 0 && run.timedOut) {
        qWarning("%s: the program timed out once, trying again: %s", qPrintable(row),
                 qPrintable(shortErrors(run.errors)));
        run = runProgram(call);
    }
    QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("%1 (%2) failed with exit %3:\n%4")
                                               .arg(row, arguments.join(u' '))
                                               .arg(run.exitCode)
                                               .arg(shortErrors(run.errors))));
    const QImage image(out);
    QVERIFY2(!image.isNull(), qPrintable(row + QStringLiteral(": no picture was written")));
    QCOMPARE(image.size() / image.devicePixelRatio(), size);
}

void TestScreens::refusesWhatItDoesNotKnow_data() {
    // A handful of quick runs: the first shard takes them all.
    if (g_shard != 0) QSKIP("the first shard runs these");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("route") << QStringList{QStringLiteral("--route"), QStringLiteral("/nowhere")}
                           << QStringLiteral("unknown route /nowhere");
    QTest::newRow("scene") << QStringList{QStringLiteral("--scene"), QStringLiteral("nothing")}
                           << QStringLiteral("unknown scene nothing");
    QTest::newRow("size") << QStringList{QStringLiteral("--size"), QStringLiteral("big")}
                          << QStringLiteral("the size is WxH");
    QTest::newRow("theme") << QStringList{QStringLiteral("--theme"), QStringLiteral("blue")}
                           << QStringLiteral("the theme is light or dark");
}

void TestScreens::refusesWhatItDoesNotKnow() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("screen.png"));
    const Run run = runProgram(QStringList{out} + arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.errors.contains(message), qPrintable(shortErrors(run.errors)));
    QVERIFY(!QFile::exists(out));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    const int at = arguments.indexOf(QStringLiteral("--shard"));
    if (at > 0) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^(\\d+)/(\\d+)$")).match(arguments.value(at + 1));
        const int shard = m.captured(1).toInt();
        const int shards = m.captured(2).toInt();
        if (!m.hasMatch() || shards < 1 || shard < 1 || shard > shards) {
            std::fprintf(stderr, "tst_screens: --shard takes K/N, 1 <= K <= N\n");
            return 2;
        }
        g_shard = shard - 1;
        g_shards = shards;
        arguments.remove(at, 2);
    }
    TestScreens test;
    return QTest::qExec(&test, arguments);
}

#include "tst_screens.moc"
