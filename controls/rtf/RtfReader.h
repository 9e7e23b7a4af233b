#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    enum class TDest : uint8_t { Text, Skip, FontTable, ColorTable };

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
    };

    void Token(const TRtfToken& T);
    void OpenGroup();
    void CloseGroup();
    void Word(const TRtfToken& T);
    void Symbol(char C);
    void PlainBytes(std::string_view Bytes);
    void Byte(uint8_t B);
    bool SkipFallback();

    bool DestinationWord(TRtfKw K);
    void TableEntryWord(TRtfKw K, int32_t Param);
    bool DocumentWord(TRtfKw K, int32_t Param);
    bool CharacterWord(TRtfKw K, bool HasParam, int32_t Param);
    bool ParagraphWord(TRtfKw K, bool HasParam, int32_t Param);
    void StructureWord(const TRtfKeyword& K, int32_t Param);
    void UnicodeChar(int32_t Value);

    void Append(char16_t C);
    void Flush();
    void EndParagraph();
    void EndCell();
    void EndRow();
    void AnnounceRow();
    TRtfTextStyle Resolve(const TCharState& C);
    int CurrentCodePage();

    TGroup& Top() { return FGroups.back(); }

    TRtfSink& FSink;
    std::vector<TGroup> FGroups;
    size_t FExcessDepth = 0;
    bool FDone = false;
    int FSkipLeft = 0;
    bool FStarPending = false;

    int FCodePage = 1252;
    int FDefaultFont = -1;
    TRtfFontTable FFonts;
    TRtfColorTable FColors;
    // The code page of the last font looked up, valid while the font table has not changed.
    int FCachedFont = -2;
    unsigned FCachedGeneration = 0;
    int FCachedCodePage = 1252;

    std::vector<int32_t> FRowEdges;
    bool FRowAnnounced = true;

    std::u16string FRun;
    TCharState FRunChar;
    TRtfParaFormat FRunPara;
};
