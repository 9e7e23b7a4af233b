#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "text/CodePages.h"
#include "controls/rtf/RtfFormat.h"
#include "controls/rtf/RtfKeywords.h"
#include "controls/rtf/RtfLexer.h"
#include "controls/rtf/RtfTables.h"

// Reads Rich Text Format into a sink: a group-state machine over the lexer's tokens. Any input
// is read in one pass; what it cannot make sense of it passes over.
class TRtfReader {
public:
    explicit TRtfReader(TRtfSink& Sink) : FSink(Sink) {}
    // Whether Input begins as Rich Text Format.
    static bool IsRtf(std::string_view Input);
    // Reads one document; a reader serves one document only.
    void Read(std::string_view Input);

    // Deeper groups are read as part of the deepest one kept.
    static constexpr size_t KMaxDepth = 256;

private:
    enum class TDest : uint8_t {
        Text,
        Skip,
        FontTable,
        ColorTable,
        FieldInst,   // a field's instruction, kept to derive the text of a field without result
        ListTable,   // the list table and the list override table
        LevelText,   // a list level's template
        ListText     // the number or bullet a writer put before a list paragraph
    };

    struct TCharState {
        bool Bold = false, Italic = false, Underline = false, Strike = false;
        bool AllCaps = false, SmallCaps = false, Hidden = false;
        TRtfScript Script = rsNormal;
        int HalfPoints = 24;
        int Font = -1;  // -1: the document's default font
        int Foreground = -1, Background = -1;
        bool operator==(const TCharState&) const = default;
    };

    struct TGroup {
        TDest Dest = TDest::Text;
        TDest UprOuter = TDest::Skip;  // where \ud inside \upr sends its content
        TCharState Char;
        TRtfParaFormat Para;
        int UnicodeSkip = 1;
        bool FieldGroup = false;  // this group is a \field's, which closes the field
        bool ListEntry = false;   // this group is a list's or an override's entry
        bool LevelEntry = false;  // this group is a list level's
    };

    // A field being read: its instruction and whether it has a result.
    struct TField {
        std::u16string Inst;
        bool InResult = false;
        size_t ResultStart = 0;  // FAppended when its result began
    };

    // One level of a list: how its numbers or bullet look.
    struct TListLevel {
        int Format = 0;  // \levelnfc: 0 decimal, 1/2 upper/lower roman, 3/4 upper/lower letter,
                         // 23 bullet, 255 none
        int Start = 1;
        int Follow = 0;  // 0 a tab, 1 a space, 2 nothing
        int Font = -1;
        std::u16string Text;  // the template: a length, then characters; 0..8 stand for numbers
        int Counter = 0;
        bool Started = false;
    };
    struct TList {
        std::vector<TListLevel> Levels;
    };

    void Token(const TRtfToken& T);
    void OpenGroup();
    void CloseGroup();
    void Word(const TRtfToken& T);
    void Symbol(char C);
    void PlainBytes(std::string_view Bytes);
    void Byte(uint8_t B);
    void DropLead();
    bool SkipFallback();

    bool DestinationWord(TRtfKw K);
    void TableEntryWord(TRtfKw K, int32_t Param);
    void ListWord(TRtfKw K, int32_t Param);
    bool DocumentWord(const TRtfKeyword& K, int32_t Param);
    bool CharacterWord(TRtfKw K, bool HasParam, int32_t Param);
    bool ParagraphWord(TRtfKw K, bool HasParam, int32_t Param);
    bool RowWord(const TRtfKeyword& K, bool HasParam, int32_t Param);
    void StructureWord(const TRtfKeyword& K, int32_t Param);
    void UnicodeChar(int32_t Value);

    // A character of the current destination: text, a field's instruction, a level's template.
    void Char(char16_t C);
    void Append(char16_t C);
    void AppendAs(char16_t C, const TCharState& Char, const TRtfParaFormat& Para);
    void Flush();
    void StartParagraph();
    void EndParagraph();
    void EndCell();
    void EndRow();
    void AnnounceRow();
    void EndField();
    std::u16string FieldText(const std::u16string& Inst);
    std::u16string ListMarker(const TRtfParaFormat& Para, int& Font);
    void FootnoteMark();
    TRtfTextStyle Resolve(const TCharState& C);
    TRtfColor ShadingColor(int32_t Back, int32_t Fore, int32_t Shading) const;
    int CurrentCodePage();
    const TCodePage& CurrentPage();

    TGroup& Top() { return FGroups.back(); }

    TRtfSink& FSink;
    std::vector<TGroup> FGroups;
    size_t FExcessDepth = 0;
    bool FDone = false;
    int FSkipLeft = 0;
    bool FStarPending = false;
    uint8_t FLead = 0;  // a double-byte page's lead byte waiting for its trail byte

    int FCodePage = 1252;
    int FDefaultFont = -1;
    TRtfFontTable FFonts;
    TRtfColorTable FColors;
    // The code page of the last font looked up, valid while the font table has not changed.
    int FCachedFont = -2;
    unsigned FCachedGeneration = 0;
    int FCachedCodePage = 1252;
    const TCodePage* FCachedPage = nullptr;  // the decoder of FCachedPageOf
    int FCachedPageOf = 0;

    std::vector<TRtfCellDef> FRowCells;
    TRtfCellDef FCell;            // the cell being declared, until its \cellx
    TRtfBorder FRowBorders[6];    // \trbrdr t, l, b, r, h, v
    TRtfBorder* FBorder = nullptr;  // the edge the border words that follow describe
    TRtfBorder FNoBorder;           // where they go when they describe no cell's edge
    bool FRowAnnounced = true;

    std::vector<TField> FFields;
    size_t FAppended = 0;  // characters of text so far

    std::map<int32_t, TList> FLists;        // by \listid
    std::map<int32_t, int32_t> FOverrides;  // \ls to \listid
    TList FPendingList;                     // the list entry being read, and its id
    int32_t FPendingId = 0;
    int32_t FPendingOverride = 0;
    TListLevel FPendingLevel;
    // \listtext read before its paragraph: its characters and their formatting.
    std::u16string FListText;
    std::vector<TCharState> FListTextChars;
    bool FParagraphStarted = false;

    int FFootnote = 1;
    char16_t FFootnoteFormat = u'1';

    std::u16string FRun;
    TCharState FRunChar;
    TRtfParaFormat FRunPara;
};
