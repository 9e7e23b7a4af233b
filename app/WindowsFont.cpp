/*
 * Makes a QFont from a face name, pixel height and weight. The two classic faces are substituted
 * with DejaVu ones, and the substitution is registered once per process.
 */
#include "app/WindowsFont.h"

#include <cstdlib>

namespace {
void SubstituteClassicFaces() {
    // The static's initialiser runs the two insertions on the first call only.
    static const bool Done = [] {
        QFont::insertSubstitution("MS Sans Serif", "DejaVu Sans");
        QFont::insertSubstitution("Times New Roman", "DejaVu Serif");
        return true;
    }();
    (void)Done;
}
}  // namespace

QFont WindowsFont(const QString& Face, int Height, bool Bold) {
    SubstituteClassicFaces();
    QFont Font(Face);
    // The sign of Height is dropped, so -13 and 13 both give a 13-pixel font.
    Font.setPixelSize(std::abs(Height));
    Font.setBold(Bold);
    return Font;
}
