// Views take every colour from the theme: a colour written into a view would not follow the
// light and dark looks.

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

bool isColourText(const QString& text) {
    static const QRegularExpression hex(
        QStringLiteral("^#([0-9a-fA-F]{3}|[0-9a-fA-F]{4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    if (hex.match(text).hasMatch()) return true;
    static const QStringList names = [] {
        QStringList all = QColor::colorNames();
        all << QStringLiteral("transparent");
        return all;
    }();
    return names.contains(text, Qt::CaseInsensitive);
}

// Lines (from 1) of the QML text that write a colour themselves: a colour string ("#EF4444",
// "white", 'transparent') or a colour built from numbers (Qt.rgba(0, 0, 0, 0.5)). Comments do
// not count; a colour derived from a theme colour (Qt.rgba(AppTheme.primary.r, …)) does not either.
QList<int> literalColourLines(const QString& qml) {
    static const QRegularExpression built(
        QStringLiteral("\\bQt\\.(rgba|rgb|hsla|hsl|hsva|hsv)\\(\\s*[-+.0-9]"));
    QList<int> lines;
    const auto flag = [&lines](int line) {
        if (lines.isEmpty() || lines.last() != line) lines << line;
    };
    int line = 1;
    QString code;  // the text outside strings and comments, line by line
    for (qsizetype i = 0; i < qml.size(); ++i) {
        const QChar c = qml.at(i);
        if (c == u'\n') {
            if (built.match(code).hasMatch()) flag(line);
            code.clear();
            ++line;
        } else if (c == u'/' && i + 1 < qml.size() && qml.at(i + 1) == u'/') {
            while (i + 1 < qml.size() && qml.at(i + 1) != u'\n') ++i;
        } else if (c == u'/' && i + 1 < qml.size() && qml.at(i + 1) == u'*') {
            for (i += 2; i + 1 < qml.size() && !(qml.at(i) == u'*' && qml.at(i + 1) == u'/'); ++i)
                if (qml.at(i) == u'\n') ++line;
            ++i;
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            QString text;
            for (++i; i < qml.size() && qml.at(i) != c; ++i) {
                if (qml.at(i) == u'\\' && i + 1 < qml.size()) ++i;
                text += qml.at(i);
            }
            if (isColourText(text)) flag(line);
            code += QStringLiteral("\"\"");
        } else {
            code += c;
        }
    }
    if (built.match(code).hasMatch()) flag(line);
    return lines;
}

}  // namespace

class ViewColoursTest : public QObject {
    Q_OBJECT
private slots:
    void detectsLiteralColours_data() {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("hex colour") << "Rectangle {\n  color: \"#EF4444\"\n}" << QList<int>{2};
        QTest::newRow("hex with alpha, single quotes") << "x: '#80000000'" << QList<int>{1};
        QTest::newRow("named colours") << "a: \"white\"\nb: c ? \"Transparent\" : d" << QList<int>{1, 2};
        QTest::newRow("colour from numbers")
            << "a: 1\ncolor: Qt.rgba(0.31, 0.27, 0.9, 0.08)" << QList<int>{2};
        QTest::newRow("hsla from numbers") << "color: Qt.hsla(.5, 1, 1, 1)" << QList<int>{1};
        QTest::newRow("theme colours and tints of them")
            << "color: AppTheme.error\nborder.color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, "
               "AppTheme.primary.b, 0.1)\nx: Qt.darker(AppTheme.primary, 1.1)"
            << QList<int>{};
        QTest::newRow("ordinary strings")
            << "name: \"warning\"\ntext: \"Красный\"\nsource: \"#top\"" << QList<int>{};
        QTest::newRow("comments") << "// was \"#EF4444\"\n/* \"white\"\n Qt.rgba(1, 1, 1, 1) */ y: 2"
                                  << QList<int>{};
        QTest::newRow("line count after a block comment") << "/*\n\n*/\ncolor: \"black\"" << QList<int>{4};
    }
    void detectsLiteralColours() {
        QFETCH(QString, qml);
        QFETCH(QList<int>, lines);
        QCOMPARE(literalColourLines(qml), lines);
    }

    void viewsTakeColoursFromTheTheme() {
        QStringList found;
        QDirIterator it(QStringLiteral(VELKARO_VIEWS_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The demo views leave the module; they are not held to this.
            if (it.fileName() == QLatin1String("Gallery.qml") ||
                it.fileName().endsWith(QLatin1String("Demo.qml")))
                continue;
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            for (int line : literalColourLines(QString::fromUtf8(file.readAll())))
                found << QStringLiteral("%1:%2").arg(path).arg(line);
        }
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("colours written into views instead of taken "
                                                            "from AppTheme:\n  ") +
                                             found.join("\n  ")));
    }
};

QTEST_GUILESS_MAIN(ViewColoursTest)
#include "tst_view_colours.moc"
