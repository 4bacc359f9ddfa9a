// Views take every colour from the theme: a colour written into a view would not follow the
// light and dark looks.

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The whole string has to be a colour: the pattern is anchored and takes 3, 4, 6 or 8 hex digits,
// so "#top" fails on its letters and a five-digit value on its length.
bool isColourText(const QString& text) {
    static const QRegularExpression hex(
        QStringLiteral("^#([0-9a-fA-F]{3}|[0-9a-fA-F]{4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    if (hex.match(text).hasMatch()) return true;
    static const QStringList names = [] {
        QStringList all = QColor::colorNames();
        all << QStringLiteral("transparent");
        return all;
    }();
    // Names are compared whole and without regard to case: "Transparent" counts, a sentence
    // containing "white" does not.
    return names.contains(text, Qt::CaseInsensitive);
}

// Lines (from 1) of the QML text that write a colour themselves: a colour string ("#EF4444",
// "white", 'transparent') or a colour built from numbers (Qt.rgba(0, 0, 0, 0.5)). Comments do
// not count; a colour derived from a theme colour (Qt.rgba(AppTheme.primary.r, …)) does not either.
QList<int> literalColourLines(const QString& qml) {
    // The first argument decides: a digit, sign or point after the bracket means a colour made
    // from numbers, while the "A" of AppTheme.primary.r does not match.
    static const QRegularExpression built(
        QStringLiteral("\\bQt\\.(rgba|rgb|hsla|hsl|hsva|hsv)\\(\\s*[-+.0-9]"));
    QList<int> lines;
    // Hits arrive in line order, so comparing with the last entry is enough to list a line once
    // even when it holds several colours.
    const auto flag = [&lines](int line) {
        if (lines.isEmpty() || lines.last() != line) lines << line;
    };
    int line = 1;
    QString code;  // the text outside strings and comments, line by line
    // Each branch leaves i on the last character it used, and the loop's ++i moves on. The
    // line-comment branch stops just before the break, so the '\n' branch still tests and counts
    // that line.
    for (qsizetype i = 0; i < qml.size(); ++i) {
        const QChar c = qml.at(i);
        if (c == u'\n') {
            // The test must come before ++line and the clearing, or the hit would be reported one
            // line too low or lost.
            if (built.match(code).hasMatch()) flag(line);
            code.clear();
            ++line;
        } else if (c == u'/' && i + 1 < qml.size() && qml.at(i + 1) == u'/') {
            while (i + 1 < qml.size() && qml.at(i + 1) != u'\n') ++i;
        } else if (c == u'/' && i + 1 < qml.size() && qml.at(i + 1) == u'*') {
            for (i += 2; i + 1 < qml.size() && !(qml.at(i) == u'*' && qml.at(i + 1) == u'/'); ++i)
                if (qml.at(i) == u'\n') ++line;
            // The loop stops on the closing star; this steps onto the slash.
            ++i;
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            QString text;
            // Only the quote that opened the string closes it, so an apostrophe within double
            // quotes is plain text.
            for (++i; i < qml.size() && qml.at(i) != c; ++i) {
                // Skips the backslash and takes the next character as it is, so an escaped quote
                // does not end the string.
                if (qml.at(i) == u'\\' && i + 1 < qml.size()) ++i;
                text += qml.at(i);
            }
            if (isColourText(text)) flag(line);
            code += QStringLiteral("\"\"");
        } else {
            code += c;
        }
    }
    // The last line may have no break after it, so it is tested here; a one-line text is found
    // only by this call.
    if (built.match(code).hasMatch()) flag(line);
    return lines;
}

// The QML text without its comments, each string left as "", line breaks kept.
QString codeOf(const QString& qml) {
    QString code;
    for (qsizetype i = 0; i < qml.size(); ++i) {
        const QChar c = qml.at(i);
        if (c == u'/' && i + 1 < qml.size() && qml.at(i + 1) == u'/') {
            while (i + 1 < qml.size() && qml.at(i + 1) != u'\n') ++i;
        } else if (c == u'/' && i + 1 < qml.size() && qml.at(i + 1) == u'*') {
            // Breaks inside the comment are copied, so a position in the result still gives the
            // line number in the original text.
            for (i += 2; i + 1 < qml.size() && !(qml.at(i) == u'*' && qml.at(i + 1) == u'/'); ++i)
                if (qml.at(i) == u'\n') code += u'\n';
            ++i;
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            for (++i; i < qml.size() && qml.at(i) != c; ++i)
                if (qml.at(i) == u'\\' && i + 1 < qml.size()) ++i;
            // Blanking strings keeps braces in them from upsetting the nesting that
            // fillAsTextLines() tracks, and words in them from passing for code.
            code += QStringLiteral("\"\"");
        } else {
            code += c;
        }
    }
    return code;
}

// Lines (from 1) that colour a text or an icon glyph with one of the fixed accent fills
// (AppTheme.primary, .error, …): the fills read below 4.5:1 on the surfaces of one look or the
// other, the …Text tints are made for text. Fills of shapes and tints built from them are fine.
QList<int> fillAsTextLines(const QString& qml) {
    // Finds a type name with its brace, a bare brace, a closing brace, or a colour property with
    // its value. The lookbehind rejects border.color. The value stops before "}", so on a one-line
    // object that brace is still found and closes the block.
    static const QRegularExpression token(QStringLiteral(
        R"(([A-Z][\w.]*)\s*\{|\{|\}|(?<![\w.])(color|Material\.foreground)\s*:([^;\n}]*))"));
    // The word boundary rejects AppTheme.primaryText and the lookahead AppTheme.primary.r, so
    // neither text tints nor colours built from channels count.
    static const QRegularExpression fill(
        QStringLiteral(R"(\bAppTheme\.(primary|error|success|warning|info)\b(?![\w.]))"));
    // The whole name must match: VXIcon does by its ending, TextField does not.
    static const QRegularExpression textual(QStringLiteral(R"(^(Label|Text|\w*Icon|\w*Glyph)$)"));
    const QString code = codeOf(qml);
    QStringList types;  // the enclosing blocks, innermost last; "" for a block that is no object
    QList<int> lines;
    int line = 1;
    // Offset up to which breaks are already in `line`; each hit counts only the stretch since the
    // previous one.
    qsizetype counted = 0;
    for (auto it = token.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            types << m.captured(1);
        } else if (m.captured(0) == QLatin1String("{")) {
            types << QString();
        } else if (m.captured(0) == QLatin1String("}")) {
            // A closing brace with no open block is ignored, since removeLast() needs a non-empty
            // list.
            if (!types.isEmpty()) types.removeLast();
        } else if (fill.match(m.captured(3)).hasMatch()) {
            QString type;
            // Walks outwards past unnamed groups to the nearest named object, so a colour inside a
            // group of a Label belongs to the Label. With no named block around it, type stays
            // empty and does not match as textual.
            for (auto t = types.crbegin(); t != types.crend() && type.isEmpty(); ++t) type = *t;
            // Material.foreground counts in any object, color only in a textual one.
            if (m.captured(2) != QLatin1String("color") || textual.match(type).hasMatch()) {
                // In "Label {\n  text: \"x\"\n  color: AppTheme.primary\n}" two breaks precede
                // color, so line goes from 1 to 3.
                line += int(code.mid(counted, m.capturedStart(2) - counted).count(u'\n'));
                counted = m.capturedStart(2);
                if (lines.isEmpty() || lines.last() != line) lines << line;
            }
        }
    }
    return lines;
}

// The views the checks hold to: the demo views leave the module and are not.
QStringList viewFiles() {
    QStringList files;
    QDirIterator it(QStringLiteral(VELKARO_VIEWS_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // fileName() refers to the entry next() has just returned, so it must be read after that
        // call.
        if (it.fileName() == QLatin1String("Gallery.qml") || it.fileName().endsWith(QLatin1String("Demo.qml")))
            continue;
        files << path;
    }
    return files;
}

}  // namespace

// Tests come in pairs: a table pins down what a scanner reports on short snippets, then the same
// scanner runs over the view files.
class ViewColoursTest : public QObject {
    Q_OBJECT
private slots:
    // `lines` holds the expected hits, counted from 1; an empty list means that nothing may be
    // reported.
    void detectsLiteralColours_data() {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("hex colour") << "Rectangle {\n  color: \"#EF4444\"\n}" << QList<int>{2};
        QTest::newRow("hex with alpha, single quotes") << "x: '#80000000'" << QList<int>{1};
        QTest::newRow("named colours") << "a: \"white\"\nb: c ? \"Transparent\" : d" << QList<int>{1, 2};
        QTest::newRow("colour from numbers")
            << "a: 1\ncolor: Qt.rgba(0.31, 0.27, 0.9, 0.08)" << QList<int>{2};
        QTest::newRow("hsla from numbers") << "color: Qt.hsla(.5, 1, 1, 1)" << QList<int>{1};
        // Qt.darker is not among the functions searched for, and both Qt.rgba channels here come
        // from the theme.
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
        for (const QString& path : viewFiles()) {
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            // Hits from all files are gathered before the one check below, so a single failure
            // names each path and line.
            for (int line : literalColourLines(QString::fromUtf8(file.readAll())))
                found << QStringLiteral("%1:%2").arg(path).arg(line);
        }
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("colours written into views instead of taken "
                                                            "from AppTheme:\n  ") +
                                             found.join("\n  ")));
    }
    void detectsFillsAsText_data() {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("label in a fill") << "Label {\n  text: \"x\"\n  color: AppTheme.primary\n}" << QList<int>{3};
        QTest::newRow("icon glyph, one line") << "x: 1\nVXIcon { name: \"ok\"; color: AppTheme.success }"
                                              << QList<int>{2};
        // The innermost object is the VXIcon, not the Button, and a fill in one branch of a
        // condition is enough.
        QTest::newRow("icon as a control's content")
            << "Button {\n  contentItem: VXIcon { color: c ? AppTheme.error : m }\n}" << QList<int>{2};
        QTest::newRow("button text through the style") << "Button {\n  Material.foreground: AppTheme.error\n}"
                                                        << QList<int>{2};
        QTest::newRow("text tints") << "Label { color: AppTheme.primaryText }\nText { color: AppTheme.infoText }"
                                    << QList<int>{};
        QTest::newRow("fills of shapes, a tint and a border")
            << "Rectangle {\n  color: AppTheme.primary\n  Label {\n    color: AppTheme.onAccent\n  }\n"
               "  border.color: AppTheme.error\n}\nLabel { color: Qt.rgba(AppTheme.error.r, AppTheme.error.g, "
               "AppTheme.error.b, 0.5) }"
            << QList<int>{};
        QTest::newRow("a property group inside a label")
            << "Label {\n  font { bold: true }\n  anchors.fill: parent\n\n  color: AppTheme.warning\n}"
            << QList<int>{5};
        // GradientStop is no textual type, and codeOf() has removed the comment and emptied the
        // string before the search.
        QTest::newRow("gradient stops and comments")
            << "Rectangle { gradient: Gradient { GradientStop { color: AppTheme.error } } }\n"
               "// Label { color: AppTheme.primary }\nText { text: \"color: AppTheme.primary\" }"
            << QList<int>{};
    }
    void detectsFillsAsText() {
        QFETCH(QString, qml);
        QFETCH(QList<int>, lines);
        QCOMPARE(fillAsTextLines(qml), lines);
    }

    void viewsWriteTextInTextTints() {
        QStringList found;
        for (const QString& path : viewFiles()) {
            // The scanner draws over the camera picture, dark in both looks, where the fills read.
            if (path.contains(QLatin1String("/scanner/"))) continue;
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            for (int line : fillAsTextLines(QString::fromUtf8(file.readAll())))
                found << QStringLiteral("%1:%2").arg(path).arg(line);
        }
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("fixed accent fills used as text or icon colours "
                                                            "(use AppTheme.primaryText and the like):\n  ") +
                                             found.join("\n  ")));
    }
};

QTEST_GUILESS_MAIN(ViewColoursTest)
#include "tst_view_colours.moc"
