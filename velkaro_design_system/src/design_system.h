#pragma once

#include <QFont>
#include <QList>
#include <QStringList>

class QQuickWindow;

namespace DesignSystem {

// Registers the fonts that ship inside the program (Inter, the base family; Outfit, the family of
// the text styles; and Manrope, re-weighted and renamed as their Cyrillic companion) and makes
// Inter the application's default font. Call once at
// start-up, after the QGuiApplication exists and before the first view is created.
// Returns the families that are now available; a missing one is logged and the system font
// takes its place.
QStringList loadFonts();

// Starts registering those fonts on a worker thread (reading and registering them is most of a
// font-heavy start), so the first view finds them ready; loadFonts() then waits for that work and
// only sets the default font. Harmless to call more than once or not at all.
void startLoadingFonts();

// Once the shipped fonts are registered and `window` has drawn a frame after that, lays out a Latin
// and a Cyrillic letter in the application's default font and in each of `fonts` on the window's
// thread, a font a step behind the thread's other work (runStepsBehind), so the first view's text
// finds those fonts' engines made (fontconfig's settings and fallbacks, the faces, the shaping plans).
// Qt keeps font engines per thread, and Qt Quick drops a thread's engines at the first scene-graph
// sync after the font database changes, as registering the fonts does. Meant for the time the UI
// thread waits before its first view; without startLoadingFonts() or loadFonts() it does nothing.
void prepareFonts(QQuickWindow& window, QList<QFont> fonts);

// The font the Material style gives stock controls at `pixelSize` (14 for labels and buttons, 16 for
// text fields): Roboto, which the style takes where the system has it; for prepareFonts().
QFont materialFont(int pixelSize);

}  // namespace DesignSystem
