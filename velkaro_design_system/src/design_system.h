#pragma once

#include <QStringList>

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

}  // namespace DesignSystem
