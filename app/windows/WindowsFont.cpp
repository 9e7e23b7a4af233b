/*
 * Makes pixel-sized fonts from Windows-style heights; the classic faces' substitutes are
 * registered once per process, by a static set up on the first call.
 */
#include "app/windows/WindowsFont.h"

#include <QStringList>
#include <cstdlib>

namespace {
void SubstituteClassicFaces() {
    static const bool Done = [] {
        QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans"});
        QFont::insertSubstitutions("Times New Roman", {"Liberation Serif", "DejaVu Serif"});
        return true;
    }();
    (void)Done;
}
}  // namespace

QFont WindowsFont(const QString& Face, int Height, bool Bold) {
    SubstituteClassicFaces();
    QFont Font(Face);
    // The sign is dropped: -11 and 11 both give an 11-pixel font.
    Font.setPixelSize(std::abs(Height));
    Font.setBold(Bold);
    return Font;
}
