/*
 * Supplies the look's colours and measures: two fixed palettes, and a builder that spreads one
 * palette over the per-control fields of a ThemeData. A single AppTheme serves both C++ and QML;
 * create() has the fonts loaded before handing it to the engine, and setDark() signals when the
 * mode flips. A separate helper writes rounded rectangles as SVG path text.
 */
#include "theme/app_theme.h"

#include "design_system.h"

namespace {

// Replaces the alpha instead of scaling it, so a colour that was already translucent doesn't get
// fainter still.
QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

}  // namespace

// Muted text and the accents are the darkest (light) or lightest (dark) tints that still read at
// 4.5:1 on every surface of the look, the input fill included; tests/design_system checks the table.
ThemePalette ThemePalette::light() {
    // The values are matched by position, so two swapped rows would still compile. QColor ignores
    // the alpha byte of a plain RGB number, which leaves these colours opaque.
    return {false,
            QColor(0xF8FAFC),
            QColor(0xE2E8F0),
            QColor(0xFFFFFF),
            QColor(0xF1F5F9),
            QColor(0x0F172A),
            QColor(0x475569),
            QColor(0x5B6B80),
            QColor(0x4F46E5),
            QColor(0xB91C1C),
            QColor(0x047857),
            QColor(0xB45309),
            QColor(0x1D4ED8)};
}

ThemePalette ThemePalette::darkPalette() {
    return {true,
            QColor(0x09090B),
            QColor(0x27272A),
            QColor(0x18181B),
            QColor(0x27272A),
            QColor(0xFAFAFA),
            QColor(0xA1A1AA),
            QColor(0x94949C),
            QColor(0x818CF8),
            QColor(0xF87171),
            QColor(0x34D399),
            QColor(0xFBBF24),
            QColor(0x60A5FA)};
}

AppTheme* AppTheme::instance() {
    static AppTheme theme;
    return &theme;
}

// Traces the outline clockwise from the end of the top-left corner. An oversized radius gives a
// pill: for 100 by 40 with r = 999, r becomes 20, the top edge runs from x = 20 to 80 and the
// vertical sides shrink to nothing.
QString AppTheme::roundedRectPath(qreal w, qreal h, qreal r) {
    // Has to come before qBound(), whose upper limit would fall below zero for a negative size.
    if (w <= 0 || h <= 0) return {};
    r = qBound<qreal>(0, r, qMin(w, h) / 2);
    // Each arg() fills the lowest-numbered marker left, so the calls below must keep the order of
    // %1 to %6.
    return QStringLiteral(
               "M%1 0H%2A%3 %3 0 0 1 %4 %3V%5A%3 %3 0 0 1 %2 %6H%1A%3 %3 0 0 1 0 %5V%3A%3 %3 0 0 1 %1 0Z")
        .arg(r)
        .arg(w - r)
        .arg(r)
        .arg(w)
        .arg(h - r)
        .arg(h);
}

AppTheme* AppTheme::create(QQmlEngine*, QJSEngine*) {
    // Waits for the font registration if it is still running; later calls return the same list
    // without setting the default font again.
    DesignSystem::loadFonts();
    // The instance is a static object, so the engine's garbage collector must never delete it.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void AppTheme::setDark(bool dark) {
    if (m_dark == dark) return;
    m_dark = dark;
    emit darkChanged();
}

// The light and dark choices below test p.dark, not m_dark, so they follow the palette passed in.
ThemeData AppTheme::_buildTheme(const ThemePalette& p) {
    const QColor white(Qt::white);
    ThemeData t;
    t.dark = p.dark;
    t.primary = primary();
    t.onPrimary = white;
    t.secondary = secondary();
    t.onSecondary = white;
    t.error = error();
    t.onError = white;
    t.surface = p.surface;
    t.onSurface = p.onSurface;
    t.surfaceContainerHighest = p.raisedSurface;
    t.outline = p.outline;
    t.scaffoldBackground = p.background;
    t.secondaryText = p.secondaryText;
    t.mutedText = p.mutedText;
    t.primaryOnTint = p.dark ? QColor(0xC7D2FE) : t.primary;
    t.primaryText = p.primaryText;
    t.errorText = p.errorText;
    t.successText = p.successText;
    t.warningText = p.warningText;
    t.infoText = p.infoText;
    t.fontFamily = QString::fromLatin1(baseFontFamily);

    t.appBarBackground = p.surface;
    t.appBarForeground = p.onSurface;
    t.appBarElevation = 0;
    t.appBarCenterTitle = false;

    t.cardColor = p.surface;
    t.cardRadius = 12;
    t.cardBorderColor = p.outline;

    t.dividerColor = p.outline;
    t.dividerThickness = 1;

    t.inputFill = p.raisedSurface;
    t.inputHintColor = p.mutedText;
    t.inputHintSize = 14;
    t.inputPaddingH = 16;
    t.inputPaddingV = 12;
    t.inputRadius = 16;
    t.inputFocusBorderColor = p.primaryText;
    t.inputFocusBorderWidth = 1.5;

    t.navBarBackground = p.surface;
    t.navIndicatorColor = withAlpha(p.primaryText, p.dark ? 0.15 : 0.10);
    t.navLabelSize = 12;
    t.navSelectedLabelColor = p.primaryText;
    t.navSelectedLabelWeight = 600;
    t.navUnselectedLabelColor = p.mutedText;

    t.chipBackground = p.raisedSurface;
    t.chipSelectedColor = withAlpha(p.primaryText, 0.15);
    t.chipBorderColor = p.outline;
    // Larger than any real chip needs: roundedRectPath() would cut it to 16 for a chip 32 high,
    // giving round ends.
    t.chipRadius = 999;
    t.chipLabelColor = p.secondaryText;
    t.chipLabelSize = 13;

    t.elevatedButtonBackground = t.primary;
    t.elevatedButtonForeground = white;
    t.elevatedButtonPaddingH = 20;
    t.elevatedButtonPaddingV = 12;
    t.elevatedButtonRadius = 12;
    t.textButtonForeground = p.primaryText;

    t.dialogBackground = p.surface;
    t.dialogRadius = 16;
    t.sheetBackground = p.surface;
    t.sheetTopRadius = 20;

    t.switchThumbOn = p.primaryText;
    t.switchThumbOff = p.mutedText;
    t.switchTrackOn = withAlpha(p.primaryText, 0.30);
    t.switchTrackOff = p.raisedSurface;

    t.vxCardBorderColor = p.dark ? withAlpha(white, 0.05) : withAlpha(p.outline, 0.50);
    // Black at 0.03 would be lost against the near-black dark background, so the dark shadow is
    // much stronger, but also closer and tighter.
    t.vxCardShadowColor = withAlpha(QColor(Qt::black), p.dark ? 0.40 : 0.03);
    t.vxCardShadowOffsetY = p.dark ? 8 : 12;
    t.vxCardShadowBlur = p.dark ? 16 : 24;
    return t;
}
