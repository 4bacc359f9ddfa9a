#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>
#include <QString>

// The eight colours that differ between the light and the dark look.
struct ThemePalette {
    bool dark = false;
    QColor background;     // scaffold
    QColor outline;        // borders, dividers
    QColor surface;        // bars, cards, dialogs, sheets
    QColor raisedSurface;  // input fill, chip, switch track
    QColor onSurface;
    QColor secondaryText;  // chip labels
    QColor mutedText;      // hints, unselected labels, switch thumb
    // Accents as text and selection on this look's surfaces: the fixed fills are too dark to read
    // on the dark surfaces and too light as text on the light ones.
    QColor primaryText;
    QColor errorText;
    QColor successText;
    QColor warningText;
    QColor infoText;

    static ThemePalette light();
    static ThemePalette darkPalette();
};

// One complete look: the colour scheme plus the settings of every themed component. A value:
// each read of AppTheme.lightTheme / darkTheme builds a fresh one.
class ThemeData {
    Q_GADGET
    QML_VALUE_TYPE(themeData)
    Q_PROPERTY(bool dark MEMBER dark)
    // Colour scheme.
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor scaffoldBackground MEMBER scaffoldBackground)
    Q_PROPERTY(QColor secondaryText MEMBER secondaryText)
    Q_PROPERTY(QColor mutedText MEMBER mutedText)
    // Text and icons on a primary tint (selected rows, soft buttons).
    Q_PROPERTY(QColor primaryOnTint MEMBER primaryOnTint)
    // Accents written as text or drawn as thin marks on the surfaces (4.5:1 and more).
    Q_PROPERTY(QColor primaryText MEMBER primaryText)
    Q_PROPERTY(QColor errorText MEMBER errorText)
    Q_PROPERTY(QColor successText MEMBER successText)
    Q_PROPERTY(QColor warningText MEMBER warningText)
    Q_PROPERTY(QColor infoText MEMBER infoText)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily)
    // App bar.
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground)
    Q_PROPERTY(QColor appBarForeground MEMBER appBarForeground)
    Q_PROPERTY(qreal appBarElevation MEMBER appBarElevation)
    Q_PROPERTY(bool appBarCenterTitle MEMBER appBarCenterTitle)
    // Card (the plain one; VXCard has its own look below).
    Q_PROPERTY(QColor cardColor MEMBER cardColor)
    Q_PROPERTY(qreal cardRadius MEMBER cardRadius)
    Q_PROPERTY(QColor cardBorderColor MEMBER cardBorderColor)
    // Divider.
    Q_PROPERTY(QColor dividerColor MEMBER dividerColor)
    Q_PROPERTY(qreal dividerThickness MEMBER dividerThickness)
    // Text input.
    Q_PROPERTY(QColor inputFill MEMBER inputFill)
    Q_PROPERTY(QColor inputHintColor MEMBER inputHintColor)
    Q_PROPERTY(qreal inputHintSize MEMBER inputHintSize)
    Q_PROPERTY(qreal inputPaddingH MEMBER inputPaddingH)
    Q_PROPERTY(qreal inputPaddingV MEMBER inputPaddingV)
    Q_PROPERTY(qreal inputRadius MEMBER inputRadius)
    Q_PROPERTY(QColor inputFocusBorderColor MEMBER inputFocusBorderColor)
    Q_PROPERTY(qreal inputFocusBorderWidth MEMBER inputFocusBorderWidth)
    // Navigation bar.
    Q_PROPERTY(QColor navBarBackground MEMBER navBarBackground)
    Q_PROPERTY(QColor navIndicatorColor MEMBER navIndicatorColor)
    Q_PROPERTY(qreal navLabelSize MEMBER navLabelSize)
    Q_PROPERTY(QColor navSelectedLabelColor MEMBER navSelectedLabelColor)
    Q_PROPERTY(int navSelectedLabelWeight MEMBER navSelectedLabelWeight)
    Q_PROPERTY(QColor navUnselectedLabelColor MEMBER navUnselectedLabelColor)
    // Chip.
    Q_PROPERTY(QColor chipBackground MEMBER chipBackground)
    Q_PROPERTY(QColor chipSelectedColor MEMBER chipSelectedColor)
    Q_PROPERTY(QColor chipBorderColor MEMBER chipBorderColor)
    Q_PROPERTY(qreal chipRadius MEMBER chipRadius)
    Q_PROPERTY(QColor chipLabelColor MEMBER chipLabelColor)
    Q_PROPERTY(qreal chipLabelSize MEMBER chipLabelSize)
    // Elevated and text buttons.
    Q_PROPERTY(QColor elevatedButtonBackground MEMBER elevatedButtonBackground)
    Q_PROPERTY(QColor elevatedButtonForeground MEMBER elevatedButtonForeground)
    Q_PROPERTY(qreal elevatedButtonPaddingH MEMBER elevatedButtonPaddingH)
    Q_PROPERTY(qreal elevatedButtonPaddingV MEMBER elevatedButtonPaddingV)
    Q_PROPERTY(qreal elevatedButtonRadius MEMBER elevatedButtonRadius)
    Q_PROPERTY(QColor textButtonForeground MEMBER textButtonForeground)
    // Dialog and bottom sheet.
    Q_PROPERTY(QColor dialogBackground MEMBER dialogBackground)
    Q_PROPERTY(qreal dialogRadius MEMBER dialogRadius)
    Q_PROPERTY(QColor sheetBackground MEMBER sheetBackground)
    Q_PROPERTY(qreal sheetTopRadius MEMBER sheetTopRadius)
    // Switch.
    Q_PROPERTY(QColor switchThumbOn MEMBER switchThumbOn)
    Q_PROPERTY(QColor switchThumbOff MEMBER switchThumbOff)
    Q_PROPERTY(QColor switchTrackOn MEMBER switchTrackOn)
    Q_PROPERTY(QColor switchTrackOff MEMBER switchTrackOff)
    // VXCard: border and shadow follow the brightness.
    Q_PROPERTY(QColor vxCardBorderColor MEMBER vxCardBorderColor)
    Q_PROPERTY(QColor vxCardShadowColor MEMBER vxCardShadowColor)
    Q_PROPERTY(qreal vxCardShadowOffsetY MEMBER vxCardShadowOffsetY)
    Q_PROPERTY(qreal vxCardShadowBlur MEMBER vxCardShadowBlur)

public:
    bool dark = false;
    QColor primary, onPrimary, secondary, onSecondary, error, onError;
    QColor surface, onSurface, surfaceContainerHighest, outline, scaffoldBackground;
    QColor secondaryText, mutedText;
    QColor primaryOnTint;
    QColor primaryText, errorText, successText, warningText, infoText;
    QString fontFamily;
    QColor appBarBackground, appBarForeground;
    qreal appBarElevation = 0;
    bool appBarCenterTitle = false;
    QColor cardColor;
    qreal cardRadius = 0;
    QColor cardBorderColor;
    QColor dividerColor;
    qreal dividerThickness = 0;
    QColor inputFill, inputHintColor;
    qreal inputHintSize = 0, inputPaddingH = 0, inputPaddingV = 0, inputRadius = 0;
    QColor inputFocusBorderColor;
    qreal inputFocusBorderWidth = 0;
    QColor navBarBackground, navIndicatorColor;
    qreal navLabelSize = 0;
    QColor navSelectedLabelColor;
    int navSelectedLabelWeight = 0;
    QColor navUnselectedLabelColor;
    QColor chipBackground, chipSelectedColor, chipBorderColor;
    qreal chipRadius = 0;
    QColor chipLabelColor;
    qreal chipLabelSize = 0;
    QColor elevatedButtonBackground, elevatedButtonForeground;
    qreal elevatedButtonPaddingH = 0, elevatedButtonPaddingV = 0, elevatedButtonRadius = 0;
    QColor textButtonForeground;
    QColor dialogBackground;
    qreal dialogRadius = 0;
    QColor sheetBackground;
    qreal sheetTopRadius = 0;
    QColor switchThumbOn, switchThumbOff, switchTrackOn, switchTrackOff;
    QColor vxCardBorderColor, vxCardShadowColor;
    qreal vxCardShadowOffsetY = 0, vxCardShadowBlur = 0;
};

// The application's look. `dark` picks which theme is current; the views bind to `current`
// (and to the fixed colours), so a switch repaints every screen at once.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor background READ background NOTIFY darkChanged)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY darkChanged)
    Q_PROPERTY(ThemeData current READ current NOTIFY darkChanged)
    Q_PROPERTY(ThemeData lightTheme READ lightTheme CONSTANT)
    Q_PROPERTY(ThemeData darkTheme READ darkTheme CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    // The current look's accents for text and icons on its surfaces; the fixed colours are fills.
    Q_PROPERTY(QColor primaryText READ primaryText NOTIFY darkChanged)
    Q_PROPERTY(QColor errorText READ errorText NOTIFY darkChanged)
    Q_PROPERTY(QColor successText READ successText NOTIFY darkChanged)
    Q_PROPERTY(QColor warningText READ warningText NOTIFY darkChanged)
    Q_PROPERTY(QColor infoText READ infoText NOTIFY darkChanged)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor buttonGradientStart READ buttonGradientStart CONSTANT)
    Q_PROPERTY(QColor buttonGradientEnd READ buttonGradientEnd CONSTANT)
    Q_PROPERTY(QColor textButtonColor READ textButtonColor CONSTANT)
    // Fixed roles the views share, the same in both looks.
    Q_PROPERTY(QColor onAccent READ onAccent CONSTANT)
    // Window widths where layouts switch: from wideWidth up wide (desktop), from mediumWidth up
    // medium (tablet), below it narrow (mobile). Screens and dialogs use the same two.
    Q_PROPERTY(int wideWidth READ wideWidth CONSTANT)
    Q_PROPERTY(int mediumWidth READ mediumWidth CONSTANT)
    Q_PROPERTY(QColor primaryPressed READ primaryPressed CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor successPressed READ successPressed CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor info READ info CONSTANT)
    Q_PROPERTY(QColor storefrontMarkStart READ storefrontMarkStart CONSTANT)
    Q_PROPERTY(QColor storefrontAccent READ storefrontAccent CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor indigo READ indigo CONSTANT)
    Q_PROPERTY(QColor goodsAccent READ goodsAccent CONSTANT)
    Q_PROPERTY(QColor servicesAccent READ servicesAccent CONSTANT)
    Q_PROPERTY(QColor transparent READ transparent CONSTANT)
    Q_PROPERTY(QColor shadow READ shadow CONSTANT)
    Q_PROPERTY(QColor overlayBorder READ overlayBorder CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor scrimStrong READ scrimStrong CONSTANT)
    Q_PROPERTY(QColor scrimHeavy READ scrimHeavy CONSTANT)
    Q_PROPERTY(QColor cameraBackground READ cameraBackground CONSTANT)
    Q_PROPERTY(QColor onCameraHint READ onCameraHint CONSTANT)
    Q_PROPERTY(QColor onCameraMuted READ onCameraMuted CONSTANT)
    // The start-up error screen: light text on black, whatever the look.
    Q_PROPERTY(QColor fatalBackground READ fatalBackground CONSTANT)
    Q_PROPERTY(QColor fatalAccent READ fatalAccent CONSTANT)
    Q_PROPERTY(QColor fatalAccentFill READ fatalAccentFill CONSTANT)
    Q_PROPERTY(QColor fatalAccentBorder READ fatalAccentBorder CONSTANT)
    Q_PROPERTY(QColor fatalText READ fatalText CONSTANT)
    Q_PROPERTY(QColor fatalTextSelection READ fatalTextSelection CONSTANT)
    Q_PROPERTY(QColor fatalDetail READ fatalDetail CONSTANT)
    Q_PROPERTY(QColor fatalDetailSelection READ fatalDetailSelection CONSTANT)
public:
    // One theme for the process: C++ switches it, every engine's views bind to it.
    static AppTheme* instance();
    // Also makes sure the shipped fonts are registered before the first view lays out text.
    static AppTheme* create(QQmlEngine*, QJSEngine*);

    static ThemeData _buildTheme(const ThemePalette& palette);
    // SVG path of a rounded rectangle, for Shape items that need a gradient or a clip.
    Q_INVOKABLE static QString roundedRectPath(qreal width, qreal height, qreal radius);
    static ThemeData lightTheme() { return _buildTheme(ThemePalette::light()); }
    static ThemeData darkTheme() { return _buildTheme(ThemePalette::darkPalette()); }

    static QColor primary() { return QColor(0x4F46E5); }
    static QColor secondary() { return QColor(0x0EA5E9); }
    static QColor error() { return QColor(0xEF4444); }
    static QColor buttonGradientStart() { return QColor(0x3B82F6); }
    static QColor buttonGradientEnd() { return QColor(0x8B5CF6); }
    static QColor textButtonColor() { return QColor(0xA1A1AA); }
    static QColor onAccent() { return QColor(Qt::white); }  // text and icons on a coloured fill
    static constexpr int wideWidth() { return 900; }
    static constexpr int mediumWidth() { return 600; }
    static QColor primaryPressed() { return QColor(0x4338CA); }
    static QColor success() { return QColor(0x10B981); }
    static QColor successPressed() { return QColor(0x059669); }
    static QColor warning() { return QColor(0xF59E0B); }
    static QColor info() { return QColor(0x3B82F6); }
    static QColor storefrontMarkStart() { return QColor(0xF97316); }  // ends in error()
    static QColor storefrontAccent() { return QColor(0x2ECC71); }  // the storefront catalogue's switches and tiles
    static QColor orange() { return QColor(0xF97316); }
    static QColor indigo() { return QColor(0x6366F1); }
    static QColor goodsAccent() { return QColor(0x00B894); }
    static QColor servicesAccent() { return QColor(0x6C5CE7); }
    static QColor transparent() { return QColor(Qt::transparent); }
    static QColor shadow() { return QColor::fromRgbF(0, 0, 0, 0.15f); }
    static QColor overlayBorder() { return QColor::fromRgbF(0, 0, 0, 0.08f); }
    static QColor scrim() { return QColor(0, 0, 0, 0x80); }
    static QColor scrimStrong() { return QColor(0, 0, 0, 0x99); }
    static QColor scrimHeavy() { return QColor(0, 0, 0, 0xCC); }
    static QColor cameraBackground() { return QColor(Qt::black); }
    static QColor onCameraHint() { return QColor::fromRgbF(1, 1, 1, 0.7f); }
    static QColor onCameraMuted() { return QColor::fromRgbF(1, 1, 1, 0.54f); }
    static QColor fatalBackground() { return QColor(Qt::black); }
    static QColor fatalAccent() { return QColor(0xF44336); }
    static QColor fatalAccentFill() { return QColor::fromRgbF(0.96f, 0.26f, 0.21f, 0.12f); }
    static QColor fatalAccentBorder() { return QColor::fromRgbF(0.96f, 0.26f, 0.21f, 0.5f); }
    static QColor fatalText() { return QColor(0xFF, 0x6B, 0x6B); }
    static QColor fatalTextSelection() { return QColor(0xFF, 0x6B, 0x6B, 0x80); }
    static QColor fatalDetail() { return QColor(0xFF, 0xFF, 0xFF, 0xB3); }
    static QColor fatalDetailSelection() { return QColor(0xFF, 0xFF, 0xFF, 0x60); }
    static constexpr const char* baseFontFamily = "Inter";

    bool dark() const { return m_dark; }
    void setDark(bool dark);
    ThemeData current() const { return m_dark ? darkTheme() : lightTheme(); }
    QColor background() const { return current().scaffoldBackground; }
    QColor foreground() const { return current().onSurface; }
    QColor primaryText() const { return current().primaryText; }
    QColor errorText() const { return current().errorText; }
    QColor successText() const { return current().successText; }
    QColor warningText() const { return current().warningText; }
    QColor infoText() const { return current().infoText; }

signals:
    void darkChanged();

private:
    AppTheme() = default;  // private, so QML takes the shared instance from create()
    bool m_dark = false;
};
