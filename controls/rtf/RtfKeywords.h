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
    Field,
    FieldInst,
    FieldResult,
    ListTable,
    ListOverrideTable,
    List,
    ListLevel,
    LevelText,
    ListText,
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    FootnoteStart,
    FootnoteFormat,
    Deff,
    DefTab,
    // font and colour table entries
    Font,
    Charset,
    CodePage,
    Red,
    Green,
    Blue,
    // list table entries
    ListId,
    LevelFormat,
    LevelStart,
    LevelFollow,
    OverrideList,  // \ls in an override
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
    PatternBack,   // \cbpat
    PatternFore,   // \cfpat
    Shading,       // \shading
    ListLevelNumber,  // \ilvl
    // tables
    RowDefaults,
    CellEdge,
    CellPatternBack,
    CellPatternFore,
    CellShading,
    CellBorder,     // Char: 't', 'l', 'b', 'r'
    RowBorder,      // Char: 't', 'l', 'b', 'r', 'h', 'v'
    ParaBorder,     // paragraph borders: their properties go nowhere
    BorderStyle,    // Char: the style's letter, 'n' for none
    BorderWidth,
    BorderColor,
    Cell,
    Row,
    NestedCell,
    NestedRow,
    // breaks and characters
    Par,
    Line,
    Tab,
    Char,
    FootnoteMark,
    Unicode,
    UnicodeSkip
};

struct TRtfKeyword {
    TRtfKw Kind = TRtfKw::Unknown;
    char16_t Char = 0;  // for TRtfKw::Char
};

TRtfKeyword LookupRtfKeyword(std::string_view Name);
