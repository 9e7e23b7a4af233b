#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <array>
#include <cstddef>
#include <string_view>

// The last paragraph of a document that was cut short.
constexpr const char* KTruncationNote = "[The rest of this document is too long to show.]";

// What the layout gives the characters of one font, from Qt's own metrics of that font: the
// height of a line and the advance of each character.
class TFontMeasure {
public:
    // Default: the document's default font, whose line an empty line or a line break gets when
    // it is taller than Font's.
    TFontMeasure(const QFont& Font, const QFont& Default);
    double Line() const { return FLine; }
    double Advance(char16_t C);

private:
    static constexpr size_t KMeasured = 0x250;  // Latin scripts; others get the widest glyph
    QFontMetricsF FMetrics;
    double FLine;
    double FWidest;
    std::array<float, KMeasured> FAdvance;
};

// Qt's text layout never finishes a document taller than about 8.4 million pixels, which a few
// kilobytes of huge type or spacing can reach, and it takes time for every line it makes.
// Documents are therefore cut where their height, as the layout gives it for any view at least
// KMinWidth wide, passes KLimit. Each line is charged its font's real line height; text is
// charged by its characters' real advances with a quarter more for the ends of lines that
// word wrapping leaves short, and KLimit keeps twice that in hand.
class THeightBudget {
public:
    static constexpr double KLimit = 4'000'000;  // pixels; half of what Qt lays out
    static constexpr double KMinWidth = 200;     // pixels; the narrowest view allowed for

    // Qt lays a table out at some tens of microseconds a cell (collapsed borders look at the
    // neighbours of each), whatever the cell holds; the cells of a document's tables, empty ones
    // included, stop at this many.
    static constexpr size_t KMaxCells = 5'000;

    bool Exhausted() const { return FUsed > KLimit || FCellsFull; }
    // How many more table cells may be made.
    size_t CellsLeft() const { return KMaxCells - FCells; }
    // Counts Count new table cells; when they do not fit, counts none and is exhausted.
    bool Cells(size_t Count) {
        if (Count > CellsLeft()) {
            FCellsFull = true;
            return false;
        }
        FCells += Count;
        return true;
    }
    // Width: the narrowest column the text may get; Factor: the line spacing as a multiple of
    // single spacing. Tabs and line breaks count as whole lines. Returns how many of the
    // characters fit before the budget ran out.
    size_t Text(const char16_t* Chars, size_t Count, TFontMeasure& Font, double Width,
                double Factor);
    // One line of Font plus Spacing pixels above and below.
    void Paragraph(const TFontMeasure& Font, double Spacing, double Factor);
    double Used() const { return FUsed; }

private:
    double FUsed = 0;
    size_t FCells = 0;
    bool FCellsFull = false;
};

// Qt's line breaking looks at the whole of a word for each line it makes, so a word of n
// characters costs n * n / (characters to a line). A run without a break opportunity gets an
// invisible one (a zero-width space) every KMaxUnbroken characters: such a word is broken
// anywhere at the end of each line as before, save once in every KMaxUnbroken characters.
constexpr size_t KMaxUnbroken = 1000;
// A change of format inside a word costs the line breaking as much as this many characters, as
// Qt takes each run of one format apart.
constexpr size_t KRunWeight = 16;
// Chars with those break opportunities added; Unbroken counts the characters since the last
// break opportunity, across the calls for one paragraph.
QString WithBreakOpportunities(std::u16string_view Chars, size_t& Unbroken);
