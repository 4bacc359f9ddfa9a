#pragma once

#include <QtQml/qqmlregistration.h>
#include <QFont>
#include <QObject>
#include <QQmlEngine>

// One named text style. It carries no colour: text takes the colour of its surroundings.
// `height` is the line height as a multiple of the size (for Text.lineHeight, proportional mode).
class TextStyle {
    Q_GADGET
    QML_VALUE_TYPE(textStyle)
    Q_PROPERTY(QFont font READ font)
    Q_PROPERTY(qreal size MEMBER size)
    Q_PROPERTY(int weight MEMBER weight)
    Q_PROPERTY(qreal letterSpacing MEMBER letterSpacing)
    Q_PROPERTY(qreal height MEMBER height)
public:
    qreal size = 14;
    int weight = 400;         // CSS scale, 100..900
    qreal letterSpacing = 0;  // logical pixels
    qreal height = 1.0;

    QFont font() const;
    bool operator==(const TextStyle&) const = default;
};

// The nine text styles, all in the "Outfit" family, with Manrope (registered as `cyrillicFamily`)
// for the Cyrillic letters Outfit lacks; each built once and shared.
class AppTypography : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(TextStyle displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(TextStyle headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(TextStyle headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(TextStyle bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(TextStyle bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(TextStyle bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(TextStyle labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(TextStyle labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(TextStyle labelSmall READ labelSmall CONSTANT)
public:
    explicit AppTypography(QObject* parent = nullptr) : QObject(parent) {}
    // Registers the shipped fonts (once) before the first style is used.
    static AppTypography* create(QQmlEngine*, QJSEngine*);
    static constexpr const char* family = "Outfit";
    // The Cyrillic companion: Manrope, renamed and re-weighted when it is loaded (see loadFonts).
    static constexpr const char* cyrillicFamily = "VxCyril";

    static const TextStyle& displaySmall();
    static const TextStyle& headlineMedium();
    static const TextStyle& headlineSmall();
    static const TextStyle& bodyLarge();
    static const TextStyle& bodyMedium();
    static const TextStyle& bodySmall();
    static const TextStyle& labelLarge();
    static const TextStyle& labelMedium();
    static const TextStyle& labelSmall();

    // Maps the CSS weight scale onto Qt's (600 is DemiBold).
    static QFont::Weight qtWeight(int cssWeight);
};
