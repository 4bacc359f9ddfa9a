// The shipped module reaches services only through the provider container, carries no demo code or
// switch, and starts no task without an owner. A forbidden form anywhere in it fails here, with the
// file and line.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest/QtTest>

#include <functional>

namespace {

struct Finding {
    QString where;
    QString line;
};

// Every line of the module's files under `under` for which `hit(path, line)` holds.
QList<Finding> find(const QStringList& nameFilters, const QString& under,
                    const std::function<bool(const QString&, const QString&)>& hit) {
    QList<Finding> out;
    QDirIterator it(QStringLiteral(MODULE_DIR) + under, nameFilters, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            if (hit(path, line))
                out << Finding{
                    QDir(QStringLiteral(MODULE_DIR)).relativeFilePath(path) + u':' + QString::number(number),
                    line.trimmed()};
        }
    }
    return out;
}

QList<Finding> find(const QRegularExpression& pattern, const QStringList& nameFilters,
                    const QString& under = QString()) {
    return find(nameFilters, under, [&](const QString&, const QString& line) { return pattern.match(line).hasMatch(); });
}

QString describe(const QList<Finding>& findings) {
    QStringList lines;
    for (const Finding& f : findings) lines << f.where + QStringLiteral(": ") + f.line;
    return lines.join(u'\n');
}

const QStringList kCode{QStringLiteral("*.h"), QStringLiteral("*.cpp")};
const QStringList kEverything{QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.qml"),
                              QStringLiteral("CMakeLists.txt")};

}  // namespace

class TestModuleHygiene : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(QDir(QStringLiteral(MODULE_DIR)).exists("src"), MODULE_DIR); }

    void forbiddenForms_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("under");  // a folder of the module, or all of it
        // Process-global services: every service is built by the composition root and read from
        // the container. (QCoreApplication's and the design system's theme object are Qt's and the
        // design system's own.)
        QTest::newRow("instance accessor")
            << QString::fromLatin1("(?<!QCoreApplication::)(?<!AppTheme::)\\binstance\\s*\\(\\s*\\)")
            << kCode << QString();
        QTest::newRow("root container global")
            << QString::fromLatin1("\\b(set)?[rR]ootContainer\\s*\\(") << kCode << QString();
        QTest::newRow("database global")
            << QString::fromLatin1("\\b(powerSyncDb|initPowerSync|hasPowerSyncDb)\\s*\\(") << kCode << QString();
        QTest::newRow("backend client global")
            << QString::fromLatin1(
                   "\\b(supabaseClient|initSupabase|hasSupabaseClient|realtimeService)\\s*\\(\\s*\\)")
            << kCode << QString();
        QTest::newRow("static service object")
            << QString::fromLatin1(
                   "^\\s*static\\s+\\w+(Service|Cache|Outbox|Sync|Db)\\s*[*&]?\\s*\\w+\\s*(;|=|\\{)")
            << kCode << QString();
        // Demo code and switches belong to the screenshot program.
        QTest::newRow("demo switch") << QString::fromLatin1(
                                            "VELKARO_(VIEW|THEME|ROUTE|LOGIN_\\w*|\\w*DEMO\\w*|SETTER|FORM_"
                                            "SETTER|WAREHOUSES_DIALOG)\\b")
                                     << kEverything << QString();
        QTest::newRow("demo scope or view")
            << QString::fromLatin1("\\b\\w*Demo(Scope|Form|Dialog)?\\b|\\bGallery\\b") << kEverything << QString();
        QTest::newRow("sample file path") << QString::fromLatin1("\"/tmp/") << kEverything << QString();
        // Every task has an owner: a runner, an awaiting coroutine, or the boot sequence.
        QTest::newRow("discarded task")
            << QString::fromLatin1("\\[\\[maybe_unused\\]\\]\\s+(auto|QCoro::Task)") << kCode << QString();
        // The coroutine library moves from the value a coroutine returns, even from a named field: a
        // field or a member through a pointer is copied into a local first.
        QTest::newRow("field returned from a coroutine")
            << QString::fromLatin1("co_return\\s+(m_\\w+|\\w+(->|\\.)m_\\w+|this->\\w+)\\s*;") << kCode << QString();
        // Navigation is decided in C++: views forward taps to their controller, never move the router.
        QTest::newRow("navigation from a view")
            << QString::fromLatin1("\\b[rR]outer(Controller)?\\.go\\s*\\(|callLater\\([^)]*\\.go\\b")
            << QStringList{QStringLiteral("*.qml")} << QString();
        // Screens hold controllers; the state they show lives in provider files.
        QTest::newRow("provider in a screen file")
            << QString::fromLatin1("\\bvx::\\w*(Provider|Family)\\s*<") << kCode << QStringLiteral("/src/screens");
        // A screen's tasks go through its runner, which drops what arrives after the screen is gone:
        // no runner of its own and no hand-written check of the controller across a wait.
        QTest::newRow("own task runner or liveness check")
            << QString::fromLatin1("^\\s*TaskRunner\\s+\\w+\\s*;|QPointer<\\w+(Controller|Form)>\\s+self\\b")
            << kCode << QStringLiteral("/src/screens");
        // This Qt's type registrar finds a controller's base only by its full name; missed, the
        // controller is no QObject to its view and the lint.
        QTest::newRow("screen controller base by short name")
            << QString::fromLatin1("public\\s+ScreenController\\b") << kCode << QString();
        // The kit draws for every view: icons come from VXIcon's one table, layouts switch at the
        // theme's two widths.
        QTest::newRow("icon drawn in a view")
            << QString::fromLatin1("\\bPathSvg\\b") << QStringList{QStringLiteral("*.qml")} << QString();
        QTest::newRow("breakpoint typed as a number")
            << QString::fromLatin1("(<|<=|>|>=)\\s*(600|900)\\b") << QStringList{QStringLiteral("*.qml")}
            << QString();
        // A sheet dragged by its handle is VXBottomSheet; a view resizing its own is a second copy.
        QTest::newRow("draggable sheet of a view's own")
            << QString::fromLatin1("\\b[sS]hare\\s*=\\s*Math\\.(max|min)\\b") << QStringList{QStringLiteral("*.qml")}
            << QString();
        // A sheet with a rounded top is VXBottomSheet too; a view squaring the bottom corners of a
        // background of its own draws a second one.
        QTest::newRow("rounded-top sheet of a view's own")
            << QString::fromLatin1("\\bheight:\\s*parent\\.radius\\b") << QStringList{QStringLiteral("*.qml")}
            << QString();
        // A dialog is VXDialog, which holds the theme, the centring over the window, the width rule
        // and the modality once; a view's own Dialog repeats them.
        QTest::newRow("dialog of a view's own")
            << QString::fromLatin1("^\\s*Dialog\\s*\\{") << QStringList{QStringLiteral("*.qml")} << QString();
        QTest::newRow("breakpoint typed as a number in C++")
            << QString::fromLatin1("(<|<=|>|>=)\\s*(600|900)\\b") << kCode << QStringLiteral("/src");
    }
    void forbiddenForms() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, files);
        QFETCH(QString, under);
        const QRegularExpression re(pattern);
        QVERIFY2(re.isValid(), qPrintable(re.errorString()));
        QVERIFY2(QDir(QStringLiteral(MODULE_DIR) + under).exists(), qPrintable(under));
        const QList<Finding> findings = find(re, files, under);
        QVERIFY2(findings.isEmpty(), qPrintable(describe(findings)));
    }

    // A repository's provider has one form and one place: declared extern in its own file of the
    // providers folder (providers/<area>_repository_provider.h) and defined in the matching .cpp,
    // never inline in a header nor beside the repository.
    void repositoryProvidersDeclaredOneWay() {
        static const QRegularExpression declared(
            QStringLiteral("\\bvx::Provider<std::shared_ptr<\\w+Repository>>\\s+\\w+RepositoryProvider\\b"));
        static const QRegularExpression ownFile(QStringLiteral("/src/providers/\\w+_repository_provider\\.(h|cpp)$"));
        int seen = 0;
        const QList<Finding> stray = find(kCode, QString(), [&](const QString& path, const QString& line) {
            if (!declared.match(line).hasMatch()) return false;
            ++seen;
            if (!ownFile.match(path).hasMatch()) return true;
            return path.endsWith(QLatin1String(".h")) ? !line.startsWith(QLatin1String("extern const "))
                                                      : !line.startsWith(QLatin1String("const "));
        });
        QVERIFY2(stray.isEmpty(), qPrintable(describe(stray)));
        QVERIFY(seen > 0);  // the pattern still matches how providers are written
    }

    // What two screens share lives in screens/common; no screen reaches into another's folder.
    void noScreenIncludesAnother() {
        static const QRegularExpression include(QStringLiteral("^#include \"screens/(\\w+)/"));
        const QDir screens(QStringLiteral(MODULE_DIR "/src/screens"));
        const QList<Finding> findings =
            find(kCode, QStringLiteral("/src/screens"), [&](const QString& path, const QString& line) {
                const auto m = include.match(line);
                const QString area = screens.relativeFilePath(path).section(u'/', 0, 0);
                return m.hasMatch() && m.captured(1) != area && m.captured(1) != QLatin1String("common");
            });
        QVERIFY2(findings.isEmpty(), qPrintable(describe(findings)));
    }

    // An icon set of a screen's own is a second table beside VXIcon's.
    void noIconFilesOfItsOwn() {
        QDirIterator it(QStringLiteral(MODULE_DIR), {QStringLiteral("*Icon.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList found;
        while (it.hasNext()) found << it.next();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // The root view sets the Material theme for everything inside it. A popup takes its attachment
    // from the window instead, so the kit's popups (VXDialog, VXBottomSheet) carry the block for
    // every view: a view setting it itself, on its root or on a popup inside, is a second copy.
    void noThemeBlockOnAView() {
        static const QRegularExpression theme(QStringLiteral("^\\s*Material\\.theme\\s*:"));
        static const QRegularExpression block(QStringLiteral(
            "^    Material\\.(accent|primary|background|foreground):\\s*AppTheme\\.(dark|primary|background|"
            "foreground)\\b"));
        const QList<Finding> findings =
            find({QStringLiteral("*.qml")}, QStringLiteral("/qml"), [](const QString& path, const QString& line) {
                return !path.endsWith(QLatin1String("/Main.qml")) &&
                       (theme.match(line).hasMatch() || block.match(line).hasMatch());
            });
        QVERIFY2(findings.isEmpty(), qPrintable(describe(findings)));
    }

    void noDemoFiles() {
        QDirIterator it(QStringLiteral(MODULE_DIR),
                        {QStringLiteral("*Demo*"), QStringLiteral("*demo*"), QStringLiteral("Gallery.qml")},
                        QDir::Files, QDirIterator::Subdirectories);
        QStringList found;
        while (it.hasNext()) found << it.next();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

QTEST_MAIN(TestModuleHygiene)
#include "tst_module_hygiene.moc"
