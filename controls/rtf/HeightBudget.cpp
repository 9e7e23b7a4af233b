/*
 * Estimates how tall Qt will lay text out, so that callers can cut a document before it passes
 * THeightBudget::KLimit. TFontMeasure holds one font's line height and caches its character
 * advances on first use. Text and Paragraph add to a running total. WithBreakOpportunities inserts
 * zero-width spaces into long unbroken runs.
 */
#include "controls/rtf/HeightBudget.h"

#include <algorithm>

namespace {
// Word wrapping leaves the end of a line empty when the next word does not fit; text is charged
// this much more than its advances fill.
constexpr double KWrapAllowance = 1.25;
}  // namespace

TFontMeasure::TFontMeasure(const QFont& Font, const QFont& Default)
    : FMetrics(Font),
      FLine(std::max({FMetrics.lineSpacing(), QFontMetricsF(Default).lineSpacing(), 1.0})),
      FWidest(std::max(1.0, FMetrics.maxWidth())) {
    // -1 marks an advance as not yet measured, since measured advances are clamped to zero or
    // more.
    FAdvance.fill(-1);
}

double TFontMeasure::Advance(char16_t C) {
    if (C >= KMeasured) return FWidest;
    float& A = FAdvance[C];
    if (A < 0) A = static_cast<float>(std::max(0.0, FMetrics.horizontalAdvance(QChar(C))));
    return A;
}

size_t THeightBudget::Text(const char16_t* Chars, size_t Count, TFontMeasure& Font, double Width,
                           double Factor) {
    const double Line = Font.Line() * std::max(1.0, Factor);
    // Cost per pixel of advance; with a 20-pixel line in a 200-pixel column, 20 * 1.25 / 200 =
    // 0.125, so an 8-pixel glyph costs 1 pixel of height.
    const double PerPixel = Line * KWrapAllowance / std::max(1.0, Width);
    for (size_t I = 0; I < Count; ++I) {
        const char16_t C = Chars[I];
        // A single character never costs more than a whole line, even when it is wider than the
        // column.
        FUsed += (C == u'\t' || C == u'\u2028') ? Line : std::min(Line, Font.Advance(C) * PerPixel);
        if (Exhausted()) return I;
    }
    return Count;
}

void THeightBudget::Paragraph(const TFontMeasure& Font, double Spacing, double Factor) {
    FUsed += Font.Line() * std::max(1.0, Factor) + Spacing;
}

QString WithBreakOpportunities(std::u16string_view Chars, size_t& Unbroken) {
    QString Out;
    Out.reserve(static_cast<qsizetype>(Chars.size()));
    for (char16_t C : Chars) {
        if (C == u' ' || C == u'\t' || C == u'-' || C == u'\n' || C == u'\u2028' ||
            C == u'\u200B') {
            Unbroken = 0;
        } else if (++Unbroken > KMaxUnbroken) {
            Out.append(QChar(u'\u200B'));
            Unbroken = 1;
        }
        Out.append(QChar(C));
    }
    return Out;
}
