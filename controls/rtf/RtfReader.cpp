/*
 * Turns lexer tokens into calls on a TRtfSink. A stack of groups, FGroups, holds the current
 * destination with its character and paragraph state. Opening a group copies the top entry, and
 * closing one pops it after committing font entries, fields and list entries. Bytes are decoded
 * through the current font's code page; a double-byte lead waits in FLead for its trail, and
 * characters are routed by destination. Visible text gathers in FRun and reaches the sink through
 * Flush whenever the style or table membership changes or a paragraph, cell or row ends. Before a
 * table row's first content, its cell definitions are announced once with the row borders merged
 * in.
 */
#include "controls/rtf/RtfReader.h"

#include <algorithm>

#include "text/CodePages.h"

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
        // A high surrogate directly followed by a low one is kept, and both units are skipped. For
        // example, D83D DE00 stays, while a lone DC00 becomes U+FFFD.
        if (IsHighSurrogate(S[I]) && I + 1 < S.size() && IsLowSurrogate(S[I + 1])) {
            ++I;
        } else if (IsHighSurrogate(S[I]) || IsLowSurrogate(S[I])) {
            S[I] = u'\uFFFD';
        }
    }
}

// Longer instructions and templates are no field or list anyone writes; cutting them keeps a
// hostile document cheap.
constexpr size_t KMaxInstruction = 1024;
constexpr size_t KMaxLevelText = 64;
constexpr size_t KMaxListText = 64;
constexpr size_t KMaxLists = 1024;
constexpr size_t KMaxLevels = 9;

}  // namespace

bool TRtfReader::IsRtf(std::string_view Input) {
    // Leading spaces, tabs and line ends are allowed before "{\rtf"; empty or all-blank input is
    // not RTF.
    size_t Start = Input.find_first_not_of(" \t\r\n");
    return Start != std::string_view::npos && Input.substr(Start).starts_with("{\\rtf");
}

void TRtfReader::Read(std::string_view Input) {
    FGroups.clear();
    FGroups.reserve(KMaxDepth + 1);
    FGroups.emplace_back();  // the state outside the document's group, which shows nothing
    // Bytes before the document's opening brace land in a Skip destination and are dropped.
    // OpenGroup starts the document group from a fresh TGroup, so this Skip is not inherited.
    Top().Dest = TDest::Skip;
    FDone = false;
    TRtfLexer Lexer(Input);
    // Reading stops at the input's end, or as soon as the document's own group closes and sets
    // FDone.
    for (TRtfToken T = Lexer.Next(); T.Kind != TRtfTokenKind::End && !FDone; T = Lexer.Next()) {
        Token(T);
    }
    // A lead byte still waiting at the end becomes U+FFFD.
    DropLead();
    // A last list paragraph without its own end still shows the number its writer gave it.
    if (!FParagraphStarted && !FListText.empty() && Top().Dest == TDest::Text &&
        !Top().Char.Hidden) {
        StartParagraph();
    }
    // The pending run goes out before DocumentEnd, so the sink sees all text first.
    Flush();
    FSink.DocumentEnd(Top().Para);
}

void TRtfReader::Token(const TRtfToken& T) {
    // \* marks its group ignorable only when a control word follows it.
    if (FStarPending && T.Kind != TRtfTokenKind::Word) FStarPending = false;
    // A lead byte takes the next byte, escaped or not, as its trail; anything else ends it.
    if (FLead && T.Kind != TRtfTokenKind::HexByte && T.Kind != TRtfTokenKind::Text) DropLead();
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
            // A control word, symbol, hex byte or binary block each counts as one fallback
            // character. Plain text is counted byte by byte in PlainBytes.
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
    // Groups deeper than KMaxDepth are only counted, not pushed. Their content keeps the deepest
    // pushed state, and CloseGroup absorbs their closing braces first.
    if (FGroups.size() > KMaxDepth) {
        ++FExcessDepth;
        return;
    }
    // The per-entry flags are cleared so that the closing actions in CloseGroup run only for the
    // group that set them.
    TGroup Copy = FGroups.size() == 1 ? TGroup() : Top();
    Copy.FieldGroup = Copy.ListEntry = Copy.LevelEntry = false;
    FGroups.push_back(Copy);
}

void TRtfReader::CloseGroup() {
    if (FExcessDepth > 0) {
        --FExcessDepth;
        return;
    }
    // Two entries means the base state plus the document group, so this brace ends the document.
    if (FGroups.size() <= 2) {
        // The document's own group has closed: whatever follows is not part of it.
        Flush();
        FDone = true;
        return;
    }
    TGroup& G = Top();
    // A font entry that lacks its closing ';' is committed when the table's group closes.
    if (G.Dest == TDest::FontTable) FFonts.Commit();
    if (G.FieldGroup) EndField();
    if (G.LevelEntry && FPendingList.Levels.size() < KMaxLevels) {
        FPendingList.Levels.push_back(FPendingLevel);
    }
    if (G.ListEntry) {
        // A new list id is stored only while fewer than KMaxLists exist, but an id already stored
        // may be replaced. A list with no levels is not stored.
        if (!FPendingList.Levels.empty() && (FLists.size() < KMaxLists || FLists.count(FPendingId))) {
            FLists[FPendingId] = FPendingList;
        }
        if (FPendingOverride != 0 && FOverrides.size() < KMaxLists) {
            FOverrides[FPendingOverride] = FPendingId;
        }
    }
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
        case TDest::FieldInst:
        case TDest::LevelText:
        case TDest::ListText: {
            const TCodePage& Page = CurrentPage();
            // On a double-byte code page, a lead byte is held and paired with the next byte,
            // whether it comes as text or as a hex escape.
            if (FLead) {
                const uint8_t Lead = FLead;
                FLead = 0;
                Char(Page.Pair(Lead, B));
            } else if (Page.IsLead(B)) {
                FLead = B;
            } else {
                Char(Page.Single(B));
            }
            break;
        }
        case TDest::FontTable:
            // In the font table, ';' ends an entry and every other byte adds to the font name.
            if (B == ';') {
                FFonts.Commit();
            } else {
                FFonts.AddName(B);
            }
            break;
        case TDest::ColorTable:
            // In the colour table, only ';' matters here; the component values come from the \red,
            // \green and \blue words.
            if (B == ';') FColors.Commit();
            break;
        case TDest::ListTable:
        case TDest::Skip:
            break;
    }
}

// A lead byte without its trail byte is no character.
void TRtfReader::DropLead() {
    if (!FLead) return;
    FLead = 0;
    Char(u'\uFFFD');
}

void TRtfReader::Symbol(char C) {
    // Inside skipped groups every symbol is ignored, including \*.
    if (Top().Dest == TDest::Skip) return;
    switch (C) {
        case '\\':
        case '{':
        case '}':
            // Escaped braces and backslashes are treated as literal bytes and go through the code
            // page like plain text.
            Byte(static_cast<uint8_t>(C));
            break;
        case '~':
            Char(u'\u00A0');
            break;
        case '-':
            Char(u'\u00AD');
            break;
        case '_':
            Char(u'\u2011');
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
        Char(u'\uFFFD');
    } else if (V > 0xFFFF) {
        // A value above 0xFFFF is split into a surrogate pair. For 0x1F600, V becomes 0xF600,
        // giving D83D then DE00.
        V -= 0x10000;
        Char(static_cast<char16_t>(0xD800 + (V >> 10)));
        Char(static_cast<char16_t>(0xDC00 + (V & 0x3FF)));
    } else {
        Char(static_cast<char16_t>(V));
    }
    FSkipLeft = Top().UnicodeSkip;
}

void TRtfReader::Char(char16_t C) {
    switch (Top().Dest) {
        case TDest::Text:
            Append(C);
            break;
        case TDest::FieldInst:
            // Field instructions are capped at KMaxInstruction units; any further characters are
            // dropped.
            if (!FFields.empty() && FFields.back().Inst.size() < KMaxInstruction) {
                FFields.back().Inst.push_back(C);
            }
            break;
        case TDest::LevelText:
            if (FPendingLevel.Text.size() < KMaxLevelText) FPendingLevel.Text.push_back(C);
            break;
        case TDest::ListText:
            // Marker characters keep their own character state, so a \listtext marker is shown
            // with its writer's formatting.
            if (!Top().Char.Hidden && FListText.size() < KMaxListText) {
                FListText.push_back(C);
                FListTextChars.push_back(Top().Char);
            }
            break;
        default:
            break;
    }
}

void TRtfReader::Append(char16_t C) {
    const TGroup& G = Top();
    if (G.Dest != TDest::Text || G.Char.Hidden) return;
    // Control characters are dropped, except for tab.
    if (C < 0x20 && C != u'\t') return;
    if (!FParagraphStarted) StartParagraph();
    AppendAs(C, G.Char, G.Para);
}

void TRtfReader::AppendAs(char16_t C, const TCharState& Char, const TRtfParaFormat& Para) {
    // Only the character state and InTable split a run. The run's other paragraph settings are
    // taken from its first character.
    if (!FRun.empty() && (!(FRunChar == Char) || FRunPara.InTable != Para.InTable)) Flush();
    if (FRun.empty()) {
        FRunChar = Char;
        FRunPara = Para;
    }
    FRun.push_back(C);
    ++FAppended;
}

// The first content of a paragraph: its number or bullet goes before it, from the list table
// when the paragraph belongs to a list it defines, else as its writer put it in \listtext.
void TRtfReader::StartParagraph() {
    FParagraphStarted = true;
    const TGroup& G = Top();
    int Font = -1;
    std::u16string Marker = ListMarker(G.Para, Font);
    if (!Marker.empty()) {
        TCharState Char = G.Char;
        if (Font >= 0) Char.Font = Font;
        for (char16_t C : Marker) AppendAs(C, Char, G.Para);
    } else {
        for (size_t I = 0; I < FListText.size(); ++I) {
            // Marker characters pass the same control-character filter as Append.
            if (FListText[I] >= 0x20 || FListText[I] == u'\t') {
                AppendAs(FListText[I], FListTextChars[I], G.Para);
            }
        }
    }
    FListText.clear();
    FListTextChars.clear();
}

void TRtfReader::Flush() {
    if (FRun.empty()) return;
    // In a table, the row definition goes out before the first text of the row.
    if (FRunPara.InTable) AnnounceRow();
    ReplaceLoneSurrogates(FRun);
    FSink.Text(FRun, Resolve(FRunChar), FRunPara);
    FRun.clear();
}

void TRtfReader::EndParagraph() {
    const TGroup& G = Top();
    // A hidden paragraph mark ends no paragraph, so the text before it joins the next paragraph.
    if (G.Dest != TDest::Text || G.Char.Hidden) return;
    // An empty paragraph still gets its list marker.
    if (!FParagraphStarted) StartParagraph();
    Flush();
    if (G.Para.InTable) AnnounceRow();
    FSink.ParagraphEnd(G.Para);
    FParagraphStarted = false;
}

void TRtfReader::EndCell() {
    if (Top().Dest != TDest::Text) return;
    if (!FParagraphStarted) StartParagraph();
    Flush();
    // CellEnd always reports InTable, even when the paragraph lacked \intbl.
    TRtfParaFormat Para = Top().Para;
    Para.InTable = true;
    AnnounceRow();
    FSink.CellEnd(Para);
    FParagraphStarted = false;
}

void TRtfReader::EndRow() {
    if (Top().Dest != TDest::Text) return;
    // A row end closes the pending run but starts no paragraph, so it adds no list marker.
    Flush();
    FSink.RowEnd();
    FParagraphStarted = false;
}

void TRtfReader::AnnounceRow() {
    if (FRowAnnounced) return;
    FRowAnnounced = true;
    // Row borders stand where the cells declare none: the outer ones at the row's edges, the
    // inner ones between the cells.
    std::vector<TRtfCellDef> Cells = FRowCells;
    const auto& [Top, Left, Bottom, Right, Horizontal, Vertical] = FRowBorders;
    for (size_t I = 0; I < Cells.size(); ++I) {
        TRtfCellDef& C = Cells[I];
        if (!C.Top.Set && Top.Set) C.Top = Top;
        if (!C.Bottom.Set && Bottom.Set) C.Bottom = Bottom;
        // With three cells, the first takes the row's Left edge, the last takes its Right edge,
        // and every other side edge gets the inner vertical border. A border the cell declares
        // itself always wins.
        const TRtfBorder& L = I == 0 ? Left : Vertical;
        const TRtfBorder& R = I + 1 == Cells.size() ? Right : Vertical;
        if (!C.Left.Set && L.Set) C.Left = L;
        if (!C.Right.Set && R.Set) C.Right = R;
        (void)Horizontal;
    }
    FSink.RowDefinition(Cells);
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
    // A negative font index means the document's default font.
    if (const TRtfFont* F = FFonts.Find(C.Font < 0 ? FDefaultFont : C.Font)) S.FontName = F->Name;
    S.Foreground = FColors.At(C.Foreground);
    S.Background = FColors.At(C.Background);
    return S;
}

// A shading as word processors draw it: the pattern colour (black by default) over the
// background colour (white by default) in the given proportion; none when neither is given.
TRtfColor TRtfReader::ShadingColor(int32_t Back, int32_t Fore, int32_t Shading) const {
    TRtfColor B = FColors.At(Back);
    TRtfColor F = FColors.At(Fore);
    // With no shading, the background colour is used alone, and it may be unset. With white over
    // black at 2500, each channel is (255*7500 + 5000)/10000 = 191.
    if (Shading <= 0) return B;
    if (!B.Set) B = {true, 255, 255, 255};
    if (!F.Set) F = {true, 0, 0, 0};
    const int S = std::clamp(Shading, 0, 10000);
    auto Mix = [S](uint8_t Bc, uint8_t Fc) {
        return static_cast<uint8_t>((Bc * (10000 - S) + Fc * S + 5000) / 10000);
    };
    return {true, Mix(B.R, F.R), Mix(B.G, F.G), Mix(B.B, F.B)};
}

int TRtfReader::CurrentCodePage() {
    int Font = Top().Char.Font < 0 ? FDefaultFont : Top().Char.Font;
    // The code page is cached by font index and by the font table's generation, so a change to
    // either recomputes it.
    if (Font != FCachedFont || FFonts.Generation() != FCachedGeneration) {
        const TRtfFont* F = FFonts.Find(Font);
        // A font with code page 0, or an unknown font, falls back to the document's code page.
        FCachedCodePage = F && F->CodePage != 0 ? F->CodePage : FCodePage;
        FCachedFont = Font;
        FCachedGeneration = FFonts.Generation();
    }
    return FCachedCodePage;
}

const TCodePage& TRtfReader::CurrentPage() {
    const int CodePage = CurrentCodePage();
    // The page object is looked up again only when the code page number changes.
    if (!FCachedPage || FCachedPageOf != CodePage) {
        FCachedPage = &TCodePage::Of(CodePage);
        FCachedPageOf = CodePage;
    }
    return *FCachedPage;
}
