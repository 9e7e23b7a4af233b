#include "controls/rtf/HeightBudget.h"

#include <algorithm>

namespace {
constexpr double KPixelsPerPoint = 96.0 / 72.0;
// Fonts' line spacing stays well below this many ems.
constexpr double KLineEms = 1.5;
}  // namespace

double THeightBudget::LineHeight(double Points, double Factor) {
    return Points * KPixelsPerPoint * KLineEms * std::max(1.0, Factor);
}

size_t THeightBudget::Text(const char16_t* Chars, size_t Count, double Points, double Width,
                           double Factor) {
    const double Line = LineHeight(Points, Factor);
    // No glyph is wider than an em and a half, so a line holds at least Width / that of them.
    const double PerChar =
        Line * std::min(1.0, Points * KPixelsPerPoint * 1.5 / std::max(1.0, Width));
    for (size_t I = 0; I < Count; ++I) {
        FUsed += (Chars[I] == u'\t' || Chars[I] == u'\u2028') ? Line : PerChar;
        if (Exhausted()) return I;
    }
    return Count;
}

void THeightBudget::Paragraph(double Points, double Spacing, double Factor) {
    FUsed += LineHeight(Points, Factor) + Spacing;
}
