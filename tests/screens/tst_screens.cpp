// Every route and scene the screenshot program offers renders offscreen: it loads, settles without
// a QML warning and gives a picture of the asked size that is not empty (the program checks both
// in strict mode and fails with the reason).

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int exitCode = -1;
    QString errors;
};

Run runProgram(const QStringList& arguments, int timeoutMs = 90000) {
    QProcess process;
    process.start(QStringLiteral(VELKARO_SCREENS_PROGRAM), arguments);
    Run run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.errors = QStringLiteral("did not finish: ") + process.errorString();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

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
    QVERIFY2(list.waitForFinished(30000), "the program did not list its routes");
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    int routes = 0;
    for (const QString& line : lines) {
        const QString kind = line.section(u' ', 0, 0);
        const QString name = line.section(u' ', 1).section(u'\t', 0, 0);
        // Routes wide and light, scenes narrow and dark: both themes and both layouts get drawn.
        if (kind == QLatin1String("route")) {
            ++routes;
            QTest::newRow(qPrintable(name)) << QStringList{QStringLiteral("--route"), name} << QSize(1280, 720);
        } else if (kind == QLatin1String("scene")) {
            QTest::newRow(qPrintable(name))
                << QStringList{QStringLiteral("--scene"), name, QStringLiteral("--theme"), QStringLiteral("dark")}
                << QSize(390, 844);
        }
    }
    QVERIFY2(routes > 0, "the program listed no routes");
}

void TestScreens::rendersEveryRouteAndScene() {
    QFETCH(QStringList, arguments);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("screen.png"));
    const Run run = runProgram(QStringList{out, QStringLiteral("--strict"), QStringLiteral("--settle-ms"),
                                           QStringLiteral("150"), QStringLiteral("--size"),
                                           QStringLiteral("%1x%2").arg(size.width()).arg(size.height())} +
                               arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    const QImage image(out);
    QVERIFY2(!image.isNull(), "no picture was written");
    QCOMPARE(image.size() / image.devicePixelRatio(), size);
}

void TestScreens::refusesWhatItDoesNotKnow_data() {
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
    QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
    QVERIFY(!QFile::exists(out));
}

QTEST_GUILESS_MAIN(TestScreens)
#include "tst_screens.moc"
