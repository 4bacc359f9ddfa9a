#include "theme/app_typography.h"

#include "design_system.h"

AppTypography* AppTypography::create(QQmlEngine*, QJSEngine*) {
    DesignSystem::loadFonts();
    return new AppTypography;
}

QFont::Weight AppTypography::qtWeight(int cssWeight) {
    // QFont::Weight already follows the 100..900 scale in Qt 6; clamp so a stray value stays valid.
    return QFont::Weight(qBound(100, cssWeight, 900));
}

QFont TextStyle::font() const {
    QFont f;
    // Named, not left to the system: its fallback for Cyrillic is a heavier face of another shape.
    f.setFamilies({QString::fromLatin1(AppTypography::family), QString::fromLatin1(AppTypography::cyrillicFamily)});
    f.setPixelSize(qRound(size));
    f.setWeight(AppTypography::qtWeight(weight));
    if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

namespace {

TextStyle style(qreal size, int weight, qreal letterSpacing, qreal height) {
    TextStyle s;
    s.size = size;
    s.weight = weight;
    s.letterSpacing = letterSpacing;
    s.height = height;
    return s;
}

}  // namespace

// Function-local statics: built on first use, then shared.
const TextStyle& AppTypography::displaySmall() {
    static const TextStyle s = style(28, 600, 0, 1.3);
    return s;
}
const TextStyle& AppTypography::headlineMedium() {
    static const TextStyle s = style(20, 600, 0, 1.4);
    return s;
}
const TextStyle& AppTypography::headlineSmall() {
    static const TextStyle s = style(18, 600, 0, 1.4);
    return s;
}
const TextStyle& AppTypography::bodyLarge() {
    static const TextStyle s = style(16, 400, 0, 1.5);
    return s;
}
const TextStyle& AppTypography::bodyMedium() {
    static const TextStyle s = style(14, 400, 0, 1.5);
    return s;
}
const TextStyle& AppTypography::bodySmall() {
    static const TextStyle s = style(12, 400, 0, 1.5);
    return s;
}
const TextStyle& AppTypography::labelLarge() {
    static const TextStyle s = style(14, 600, 0.1, 1.4);
    return s;
}
const TextStyle& AppTypography::labelMedium() {
    static const TextStyle s = style(12, 600, 0.5, 1.4);
    return s;
}
const TextStyle& AppTypography::labelSmall() {
    static const TextStyle s = style(10, 500, 0.5, 1.4);
    return s;
}
