#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum TRtfAlign : uint8_t { raLeft, raRight, raCenter, raJustify };
enum TRtfScript : uint8_t { rsNormal, rsSuper, rsSub };

struct TRtfColor {
    bool Set = false;  // false: the reader's default colour
    uint8_t R = 0, G = 0, B = 0;
    bool operator==(const TRtfColor&) const = default;
};

// Character formatting with the font and colour tables already applied.
struct TRtfTextStyle {
    bool Bold = false, Italic = false, Underline = false, Strike = false;
    bool AllCaps = false, SmallCaps = false;
    TRtfScript Script = rsNormal;
    int HalfPoints = 24;
    std::string FontName;  // empty: the view's own font
    TRtfColor Foreground, Background;
    bool operator==(const TRtfTextStyle&) const = default;
};

constexpr int KRtfMaxTabStops = 16;

// Paragraph formatting; lengths in twips (1/1440 inch).
struct TRtfParaFormat {
    TRtfAlign Align = raLeft;
    int32_t LeftIndent = 0, RightIndent = 0, FirstIndent = 0;
    int32_t SpaceBefore = 0, SpaceAfter = 0;
    int32_t LineSpacing = 0;    // 0 single; see LineMultiple
    bool LineMultiple = false;  // LineSpacing in 240ths of a line, else a height (negative: exact)
    bool InTable = false;
    uint8_t TabCount = 0;
    std::array<int32_t, KRtfMaxTabStops> Tabs{};
    TRtfColor Background;  // the paragraph's shading, resolved
    int32_t List = 0;      // \ls: the list override the paragraph belongs to; 0 none
    int32_t ListLevel = 0;
    // The shading as declared: colour table indices (-1 none) and percentage in hundredths.
    int32_t PatternBack = -1, PatternFore = -1, Shading = 0;
    bool operator==(const TRtfParaFormat&) const = default;
};

// One edge of a table cell as the row declares it.
struct TRtfBorder {
    bool Set = false;  // false: no border on this edge
    enum TStyle : uint8_t { Single, Double, Dotted, Dashed } Style = Single;
    int32_t Twips = 0;  // width; 0: the thinnest line
    TRtfColor Color;
    bool operator==(const TRtfBorder&) const = default;
};

// A table cell as the row declares it, before its \cellx.
struct TRtfCellDef {
    int32_t Edge = 0;  // right edge, in twips
    TRtfColor Background;
    TRtfBorder Top, Left, Bottom, Right;
    // The shading as declared (see TRtfParaFormat).
    int32_t PatternBack = -1, PatternFore = -1, Shading = 0;
    bool operator==(const TRtfCellDef&) const = default;
};

// Receives a document from the reader, in order. Text never contains line ends; every paragraph
// is closed by ParagraphEnd, CellEnd or DocumentEnd.
class TRtfSink {
public:
    virtual ~TRtfSink() = default;
    virtual void Text(std::u16string_view Chars, const TRtfTextStyle& Style,
                      const TRtfParaFormat& Para) = 0;
    virtual void ParagraphEnd(const TRtfParaFormat& Para) = 0;
    // Closes a table cell's last paragraph.
    virtual void CellEnd(const TRtfParaFormat& Para) = 0;
    virtual void RowEnd() = 0;
    // The cells of the rows that follow: right edges in twips, shading and borders.
    virtual void RowDefinition(const std::vector<TRtfCellDef>& Cells) = 0;
    virtual void DefaultTabWidth(int32_t Twips) = 0;
    virtual void DocumentEnd(const TRtfParaFormat& Para) = 0;
};
