#pragma once
#include <cstdint>
#include <string_view>

// What a control word does to the reader; words that share a meaning share an entry.
enum class TRtfKw : uint8_t {
    Unknown,
    // destinations
    FontTable,
    ColorTable,
    Skip,
    Upr,
    Ud,
    // document
    Ansi,
    AnsiCpg,
    Deff,
    DefTab,
    // font and colour table entries
    Font,
    Charset,
    CodePage,
    Red,
    Green,
    Blue,
    // character formatting
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Hidden,
    Caps,
    SmallCaps,
    Super,
    Sub,
    NoSuperSub,
    FontSize,
    Foreground,
    Background,
    // paragraph formatting
    Pard,
    AlignLeft,
    AlignRight,
    AlignCenter,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineMultiple,
    InTable,
    TabStop,
    // tables
    RowDefaults,
    CellEdge,
    Cell,
    Row,
    NestedCell,
    NestedRow,
    // breaks and characters
    Par,
    Line,
    Tab,
    Char,
    Unicode,
    UnicodeSkip
};

struct TRtfKeyword {
    TRtfKw Kind = TRtfKw::Unknown;
    char16_t Char = 0;  // for TRtfKw::Char
};

TRtfKeyword LookupRtfKeyword(std::string_view Name);
