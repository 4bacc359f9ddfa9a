// Text reads at 4.5:1 and controls stand out at 3:1 against what they sit on, in both looks. The
// ratio is the usual one: (lighter luminance + 0.05) / (darker + 0.05), with sRGB luminance, and a
// translucent colour laid over its background first.

#include "theme/app_theme.h"

#include <QTest>

#include <cmath>
#include <functional>

namespace {

// Turns one sRGB channel in 0..1 back into linear light: a straight line near black, a 2.4 power
// above it. A channel of 0.5 comes out near 0.214, so the weights in luminance() must be applied
// to this result and not to the stored value.
double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// The weights add up to 1, so black gives 0 and white 1, which keeps ratio() within 1..21. Alpha
// is not read: a translucent colour has to pass through over() first.
double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Mixes each stored channel by top's alpha: black at 0.5 over white gives 0.5 in all three. The
// result is opaque and below's own alpha is ignored, so below must already be solid.
QColor over(const QColor& top, const QColor& below) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                            float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

double ratio(const QColor& fg, const QColor& bg) {
    // White stands in for whatever lies behind a translucent background, in the dark look too. A
    // tint meant for a dark surface would be measured against the wrong colour, hence the over()
    // calls in the rows.
    const QColor solidBg = bg.alphaF() < 1 ? over(bg, Qt::white) : bg;  // callers lay tints first
    // An opaque fg comes through over() unchanged. With max and min below, the order of the two
    // colours does not matter.
    const double a = luminance(over(fg, solidBg)), b = luminance(solidBg);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

using Pick = std::function<QColor(const ThemeData&)>;

}  // namespace

// Lets a Pick travel in a test table, as addColumn and QFETCH need. The macro specializes a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Pick)

class TestThemeContrast : public QObject {
    Q_OBJECT
private slots:
    // Rows carry functions that pick colours, not the colours, so the table is built without a
    // theme and pairs() applies them to the right one. Each look gets 8 texts on 3 backgrounds
    // plus 11 single pairs: 35 rows, 70 in all.
    void pairs_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<Pick>("foreground");
        QTest::addColumn<Pick>("background");
        QTest::addColumn<double>("minimum");
        const double text = 4.5, control = 3.0;
        const QList<std::pair<const char*, Pick>> backgrounds{
            {"scaffold", [](const ThemeData& t) { return t.scaffoldBackground; }},
            {"surface", [](const ThemeData& t) { return t.surface; }},
            {"raised surface", [](const ThemeData& t) { return t.surfaceContainerHighest; }},
        };
        const QList<std::pair<const char*, Pick>> texts{
            {"text", [](const ThemeData& t) { return t.onSurface; }},
            {"secondary text", [](const ThemeData& t) { return t.secondaryText; }},
            {"muted text", [](const ThemeData& t) { return t.mutedText; }},
            {"primary text", [](const ThemeData& t) { return t.primaryText; }},
            {"error text", [](const ThemeData& t) { return t.errorText; }},
            {"success text", [](const ThemeData& t) { return t.successText; }},
            {"warning text", [](const ThemeData& t) { return t.warningText; }},
            {"info text", [](const ThemeData& t) { return t.infoText; }},
        };
        for (const bool dark : {false, true}) {
            const char* look = dark ? "dark" : "light";
            for (const auto& [textName, fg] : texts)
                for (const auto& [bgName, bg] : backgrounds)
                    QTest::addRow("%s: %s on %s", look, textName, bgName) << dark << fg << bg << text;
            const auto add = [&](const char* name, Pick fg, Pick bg, double minimum) {
                QTest::addRow("%s: %s", look, name) << dark << fg << bg << minimum;
            };
            add("input hint on its fill", [](auto& t) { return t.inputHintColor; },
                [](auto& t) { return t.inputFill; }, text);
            // The indicator is laid over the bar here, since ratio() would lay a translucent one
            // over white.
            add("nav label, selected, on its indicator", [](auto& t) { return t.navSelectedLabelColor; },
                [](auto& t) { return over(t.navIndicatorColor, t.navBarBackground); }, text);
            add("nav label, unselected", [](auto& t) { return t.navUnselectedLabelColor; },
                [](auto& t) { return t.navBarBackground; }, text);
            add("chip label", [](auto& t) { return t.chipLabelColor; }, [](auto& t) { return t.chipBackground; },
                text);
            add("chip label, selected", [](auto& t) { return t.chipLabelColor; },
                [](auto& t) { return over(t.chipSelectedColor, t.chipBackground); }, text);
            // Builds the tint from primary's channels with alpha 0.15, so 15% of primary is mixed
            // with 85% of the surface.
            add("text on a primary tint", [](auto& t) { return t.primaryOnTint; },
                [](auto& t) { return over(QColor::fromRgbF(t.primary.redF(), t.primary.greenF(), t.primary.blueF(), 0.15f),
                                          t.surface); },
                text);
            add("text button", [](auto& t) { return t.textButtonForeground; },
                [](auto& t) { return t.dialogBackground; }, text);
            add("label on a primary button", [](auto& t) { return t.elevatedButtonForeground; },
                [](auto& t) { return t.elevatedButtonBackground; }, text);
            // From here on the pairs are shapes and not text, so the lower bound of 3 applies.
            add("focused input border", [](auto& t) { return t.inputFocusBorderColor; },
                [](auto& t) { return t.inputFill; }, control);
            add("switch thumb, on", [](auto& t) { return t.switchThumbOn; },
                [](auto& t) { return over(t.switchTrackOn, t.surface); }, control);
            add("switch thumb, off", [](auto& t) { return t.switchThumbOff; },
                [](auto& t) { return t.switchTrackOff; }, control);
        }
    }
    void pairs() {
        QFETCH(bool, dark);
        QFETCH(Pick, foreground);
        QFETCH(Pick, background);
        QFETCH(double, minimum);
        const ThemeData t = dark ? AppTheme::darkTheme() : AppTheme::lightTheme();
        const double got = ratio(foreground(t), background(t));
        // The unrounded ratio is compared while the message shows two decimals: 4.496 fails
        // although it prints as 4.50:1.
        QVERIFY2(got >= minimum, qPrintable(QStringLiteral("%1:1, wanted %2:1").arg(got, 0, 'f', 2).arg(minimum)));
    }

    // The ratio itself, on pairs whose value is known.
    void ratioOfKnownPairs() {
        // Scaling and rounding turn the ratio into a whole number, so floating-point noise cannot
        // fail the comparison: (1 + 0.05) / (0 + 0.05) is 21, hence 2100.
        QCOMPARE(qRound(ratio(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(qRound(ratio(QColor(0x94A3B8), Qt::white) * 100), 256);  // the old muted text
        QCOMPARE(qRound(ratio(QColor(0x4F46E5), QColor(0x18181B)) * 10), 28);  // the fixed primary on dark
    }
};

QTEST_GUILESS_MAIN(TestThemeContrast)
#include "tst_theme_contrast.moc"
