#pragma once
#include <cstddef>

// The last paragraph of a document that was cut short.
constexpr const char* KTruncationNote = "[The rest of this document is too long to show.]";

// Qt's text layout never finishes a document taller than about 8.4 million pixels, which a few
// kilobytes of huge type or spacing can reach. Documents are therefore cut where an upper
// estimate of their height, for any view at least KMinWidth wide, passes KLimit.
class THeightBudget {
public:
    static constexpr double KLimit = 4'000'000;  // pixels; half of what Qt lays out
    static constexpr double KMinWidth = 200;     // pixels; the narrowest view allowed for

    bool Exhausted() const { return FUsed > KLimit; }
    // Points: the type size; Width: the narrowest column the text may get; Factor: the line
    // spacing as a multiple of single spacing. Tabs and line breaks count as whole lines.
    // Returns how many of the characters fit before the budget ran out.
    size_t Text(const char16_t* Chars, size_t Count, double Points, double Width, double Factor);
    // One line of Points type plus Spacing pixels above and below.
    void Paragraph(double Points, double Spacing, double Factor);

    // A line of Points type, in pixels.
    static double LineHeight(double Points, double Factor);

private:
    double FUsed = 0;
};
