#include "controls/rtf/RtfReader.h"

#include "controls/rtf/CodePages.h"

namespace {

bool IsHighSurrogate(char16_t C) {
    return C >= 0xD800 && C <= 0xDBFF;
}
bool IsLowSurrogate(char16_t C) {
    return C >= 0xDC00 && C <= 0xDFFF;
}

// A surrogate without its partner is no character; the view gets the replacement character.
void ReplaceLoneSurrogates(std::u16string& S) {
    for (size_t I = 0; I < S.size(); ++I) {
        if (IsHighSurrogate(S[I]) && I + 1 < S.size() && IsLowSurrogate(S[I + 1])) {
            ++I;
        } else if (IsHighSurrogate(S[I]) || IsLowSurrogate(S[I])) {
            S[I] = u'\uFFFD';
        }
    }
}

}  // namespace

bool TRtfReader::IsRtf(std::string_view Input) {
    size_t Start = Input.find_first_not_of(" \t\r\n");
    return Start != std::string_view::npos && Input.substr(Start).starts_with("{\\rtf");
}

void TRtfReader::Read(std::string_view Input) {
    FGroups.clear();
    FGroups.reserve(KMaxDepth + 1);
    FGroups.emplace_back();  // the state outside the document's group, which shows nothing
    Top().Dest = TDest::Skip;
    FDone = false;
    TRtfLexer Lexer(Input);
    for (TRtfToken T = Lexer.Next(); T.Kind != TRtfTokenKind::End && !FDone; T = Lexer.Next()) {
        Token(T);
    }
    Flush();
    FSink.DocumentEnd(Top().Para);
}

void TRtfReader::Token(const TRtfToken& T) {
    // \* marks its group ignorable only when a control word follows it.
    if (FStarPending && T.Kind != TRtfTokenKind::Word) FStarPending = false;
    switch (T.Kind) {
        case TRtfTokenKind::GroupOpen:
            FSkipLeft = 0;
            OpenGroup();
            break;
        case TRtfTokenKind::GroupClose:
            FSkipLeft = 0;
            CloseGroup();
            break;
        case TRtfTokenKind::Word:
            if (!SkipFallback()) Word(T);
            break;
        case TRtfTokenKind::Symbol:
            if (!SkipFallback()) Symbol(T.Symbol);
            break;
        case TRtfTokenKind::HexByte:
            if (!SkipFallback()) Byte(T.Byte);
            break;
        case TRtfTokenKind::Text:
            PlainBytes(T.Chars);
            break;
        case TRtfTokenKind::Binary:
            SkipFallback();
            break;
        case TRtfTokenKind::End:
            break;
    }
}

// After \uN the next N characters of the group are its fallback for older readers.
bool TRtfReader::SkipFallback() {
    if (FSkipLeft <= 0) return false;
    --FSkipLeft;
    return true;
}

void TRtfReader::OpenGroup() {
    if (FGroups.size() > KMaxDepth) {
        ++FExcessDepth;
        return;
    }
    TGroup Copy = FGroups.size() == 1 ? TGroup() : Top();
    FGroups.push_back(Copy);
}

void TRtfReader::CloseGroup() {
    if (FExcessDepth > 0) {
        --FExcessDepth;
        return;
    }
    if (FGroups.size() <= 2) {
        // The document's own group has closed: whatever follows is not part of it.
        Flush();
        FDone = true;
        return;
    }
    if (Top().Dest == TDest::FontTable) FFonts.Commit();
    FGroups.pop_back();
}

void TRtfReader::PlainBytes(std::string_view Bytes) {
    for (char C : Bytes) {
        if (SkipFallback()) continue;
        Byte(static_cast<uint8_t>(C));
    }
}

void TRtfReader::Byte(uint8_t B) {
    switch (Top().Dest) {
        case TDest::Text:
            Append(B < 0x80 ? char16_t(B) : DecodeCodePageByte(CurrentCodePage(), B));
            break;
        case TDest::FontTable:
            if (B == ';') {
                FFonts.Commit();
            } else {
                FFonts.AddName(B);
            }
            break;
        case TDest::ColorTable:
            if (B == ';') FColors.Commit();
            break;
        case TDest::Skip:
            break;
    }
}

void TRtfReader::Symbol(char C) {
    if (Top().Dest == TDest::Skip) return;
    switch (C) {
        case '\\':
        case '{':
        case '}':
            Byte(static_cast<uint8_t>(C));
            break;
        case '~':
            Append(u'\u00A0');
            break;
        case '-':
            Append(u'\u00AD');
            break;
        case '_':
            Append(u'\u2011');
            break;
        case '*':
            FStarPending = true;
            break;
        case '\n':
            EndParagraph();
            break;
        default:
            break;
    }
}

void TRtfReader::UnicodeChar(int32_t Value) {
    int64_t V = Value < 0 ? int64_t(Value) + 65536 : Value;
    if (V < 0 || V > 0x10FFFF) {
        Append(u'\uFFFD');
    } else if (V > 0xFFFF) {
        V -= 0x10000;
        Append(static_cast<char16_t>(0xD800 + (V >> 10)));
        Append(static_cast<char16_t>(0xDC00 + (V & 0x3FF)));
    } else {
        Append(static_cast<char16_t>(V));
    }
    FSkipLeft = Top().UnicodeSkip;
}

void TRtfReader::Append(char16_t C) {
    const TGroup& G = Top();
    if (G.Dest != TDest::Text || G.Char.Hidden) return;
    if (C < 0x20 && C != u'\t') return;
    if (!FRun.empty() && (!(FRunChar == G.Char) || FRunPara.InTable != G.Para.InTable)) Flush();
    if (FRun.empty()) {
        FRunChar = G.Char;
        FRunPara = G.Para;
    }
    FRun.push_back(C);
}

void TRtfReader::Flush() {
    if (FRun.empty()) return;
    if (FRunPara.InTable) AnnounceRow();
    ReplaceLoneSurrogates(FRun);
    FSink.Text(FRun, Resolve(FRunChar), FRunPara);
    FRun.clear();
}

void TRtfReader::EndParagraph() {
    const TGroup& G = Top();
    if (G.Dest != TDest::Text || G.Char.Hidden) return;
    Flush();
    if (G.Para.InTable) AnnounceRow();
    FSink.ParagraphEnd(G.Para);
}

void TRtfReader::EndCell() {
    if (Top().Dest != TDest::Text) return;
    Flush();
    TRtfParaFormat Para = Top().Para;
    Para.InTable = true;
    AnnounceRow();
    FSink.CellEnd(Para);
}

void TRtfReader::EndRow() {
    if (Top().Dest != TDest::Text) return;
    Flush();
    FSink.RowEnd();
}

void TRtfReader::AnnounceRow() {
    if (FRowAnnounced) return;
    FRowAnnounced = true;
    FSink.RowDefinition(FRowEdges);
}

TRtfTextStyle TRtfReader::Resolve(const TCharState& C) {
    TRtfTextStyle S;
    S.Bold = C.Bold;
    S.Italic = C.Italic;
    S.Underline = C.Underline;
    S.Strike = C.Strike;
    S.AllCaps = C.AllCaps;
    S.SmallCaps = C.SmallCaps;
    S.Script = C.Script;
    S.HalfPoints = C.HalfPoints;
    if (const TRtfFont* F = FFonts.Find(C.Font < 0 ? FDefaultFont : C.Font)) S.FontName = F->Name;
    S.Foreground = FColors.At(C.Foreground);
    S.Background = FColors.At(C.Background);
    return S;
}

int TRtfReader::CurrentCodePage() {
    int Font = Top().Char.Font < 0 ? FDefaultFont : Top().Char.Font;
    if (Font != FCachedFont || FFonts.Generation() != FCachedGeneration) {
        const TRtfFont* F = FFonts.Find(Font);
        FCachedCodePage = F && F->CodePage != 0 ? F->CodePage : FCodePage;
        FCachedFont = Font;
        FCachedGeneration = FFonts.Generation();
    }
    return FCachedCodePage;
}
