// The reader's handling of control words, one group of meanings per function.
#include <algorithm>

#include "text/CodePages.h"
#include "controls/rtf/RtfReader.h"

namespace {

// 22 inches: no page is wider, and every length derived from it stays far from overflow.
constexpr int32_t KMaxTwips = 31680;
constexpr size_t KMaxCells = 64;
constexpr size_t KMaxLevels = 9;
constexpr size_t KMaxFields = 64;  // fields inside fields

// Clamps any length in twips to plus or minus 31680, which is 22 inches at 1440 twips per inch, so
// a huge or negative parameter such as -2147483648 becomes -31680.
int32_t Twips(int32_t V) {
    return std::clamp(V, -KMaxTwips, KMaxTwips);
}

}  // namespace

void TRtfReader::Word(const TRtfToken& T) {
    TRtfKeyword K = LookupRtfKeyword(T.Chars);
    // A preceding \* marks this word's destination as ignorable; the flag is consumed here so it
    // applies to this one word only.
    if (FStarPending) {
        FStarPending = false;
        // Destinations this reader knows show or are read although marked ignorable.
        switch (K.Kind) {
            case TRtfKw::Ud:
            case TRtfKw::FieldInst:
            case TRtfKw::FieldResult:
            case TRtfKw::ListTable:
            case TRtfKw::ListOverrideTable:
                break;
            default:
                Top().Dest = TDest::Skip;
        }
    }
    // In a skipped group every word is dropped, so formatting inside it never reaches Top's state.
    if (Top().Dest == TDest::Skip) {
        // The Unicode half of a \upr pair shows although its group is marked ignorable.
        if (K.Kind == TRtfKw::Ud) Top().Dest = Top().UprOuter;
        return;
    }
    if (DestinationWord(K.Kind)) return;
    if (K.Kind == TRtfKw::Unicode) {
        if (T.HasParam) UnicodeChar(T.Param);
        return;
    }
    if (K.Kind == TRtfKw::UnicodeSkip) {
        Top().UnicodeSkip = T.HasParam ? std::clamp(T.Param, 0, 255) : 1;
        return;
    }
    switch (Top().Dest) {
        case TDest::Text:
            break;
        // Only character formatting, \tab and symbol words count here; every other word inside
        // \listtext is dropped, because the marker itself is rebuilt from the list table.
        case TDest::ListText:
            // The writer's number: its formatting and characters, nothing else.
            if (CharacterWord(K.Kind, T.HasParam, T.Param)) return;
            if (K.Kind == TRtfKw::Tab) Char(u'\t');
            if (K.Kind == TRtfKw::Char) Char(K.Char);
            return;
        case TDest::ListTable:
        case TDest::LevelText:
            ListWord(K.Kind, T.Param);
            return;
        // Words inside a field instruction are dropped; only its characters reach Char and build
        // TField::Inst.
        case TDest::FieldInst:
            return;
        // Font and color tables take only their entry words; any other destination reaching here
        // is handled by TableEntryWord, which ignores it.
        default:
            TableEntryWord(K.Kind, T.Param);
            return;
    }
    if (DocumentWord(K, T.Param)) return;
    if (CharacterWord(K.Kind, T.HasParam, T.Param)) return;
    if (ParagraphWord(K.Kind, T.HasParam, T.Param)) return;
    if (RowWord(K, T.HasParam, T.Param)) return;
    StructureWord(K, T.Param);
}

// Sets the current group's destination for words that open one. The change lasts until the group
// closes, since each group carries its own TGroup.
bool TRtfReader::DestinationWord(TRtfKw K) {
    TGroup& G = Top();
    switch (K) {
        case TRtfKw::FontTable:
            G.Dest = TDest::FontTable;
            return true;
        case TRtfKw::ColorTable:
            G.Dest = TDest::ColorTable;
            return true;
        case TRtfKw::Skip:
            G.Dest = TDest::Skip;
            return true;
        case TRtfKw::Upr:
            // The first alternative is the ANSI one; \ud brings back the visible one.
            G.UprOuter = G.Dest;
            G.Dest = TDest::Skip;
            return true;
        case TRtfKw::Ud:
            G.Dest = G.UprOuter;
            return true;
        case TRtfKw::Field:
            // A \field is tracked only from text, once per group, and at most 64 deep; otherwise
            // its words are read as those of an ordinary group.
            if (G.Dest == TDest::Text && !G.FieldGroup && FFields.size() < KMaxFields) {
                G.FieldGroup = true;
                FFields.emplace_back();
            }
            return true;
        case TRtfKw::FieldInst:
            // Without an open field the instruction has nowhere to go, so it is skipped.
            G.Dest = FFields.empty() ? TDest::Skip : TDest::FieldInst;
            return true;
        case TRtfKw::FieldResult:
            // The result shows, ignorable or not.
            if (!FFields.empty() && !FFields.back().InResult) {
                FFields.back().InResult = true;
                FFields.back().ResultStart = FAppended;
            }
            // A result is shown only where the group was already text; inside a table or
            // instruction it is skipped.
            if (G.Dest != TDest::Text) G.Dest = TDest::Skip;
            return true;
        case TRtfKw::ListTable:
        case TRtfKw::ListOverrideTable:
            // Both tables are read only from text, so a list table nested in another destination
            // is skipped whole.
            G.Dest = G.Dest == TDest::Text ? TDest::ListTable : TDest::Skip;
            return true;
        case TRtfKw::ListText:
            // \listtext is read only from text; its buffers are cleared so a second \listtext
            // replaces the first rather than adding to it.
            if (G.Dest == TDest::Text) {
                G.Dest = TDest::ListText;
                FListText.clear();
                FListTextChars.clear();
            }
            return true;
        default:
            return false;
    }
}

// The list table's words: lists, their levels and templates, and the overrides that paragraphs
// name with \ls.
void TRtfReader::ListWord(TRtfKw K, int32_t Param) {
    // Each word fills the pending list, level or override; the pending values are kept across
    // words of the same group.
    TGroup& G = Top();
    switch (K) {
        case TRtfKw::List:
            // Only the first \list in a group starts a fresh pending entry; a repeated one leaves
            // what was read so far.
            if (G.Dest == TDest::ListTable && !G.ListEntry) {
                G.ListEntry = true;
                FPendingList = TList();
                FPendingId = 0;
                FPendingOverride = 0;
            }
            break;
        case TRtfKw::ListLevel:
            // Likewise, a level starts over only once per group, resetting Format, Start, Follow
            // and Font to their defaults.
            if (G.Dest == TDest::ListTable && !G.LevelEntry) {
                G.LevelEntry = true;
                FPendingLevel = TListLevel();
            }
            break;
        case TRtfKw::LevelText:
            // The template's characters now arrive through Char; clearing first means only the
            // last \leveltext of a level is kept.
            G.Dest = TDest::LevelText;
            FPendingLevel.Text.clear();
            break;
        case TRtfKw::ListId:
            FPendingId = Param;
            break;
        case TRtfKw::OverrideList:
            FPendingOverride = Param;
            break;
        case TRtfKw::LevelFormat:
            FPendingLevel.Format = Param;
            break;
        case TRtfKw::LevelStart:
            // Start is kept to plus or minus one million so that counting up from it cannot
            // overflow.
            FPendingLevel.Start = std::clamp(Param, -1000000, 1000000);
            break;
        case TRtfKw::LevelFollow:
            FPendingLevel.Follow = Param;
            break;
        case TRtfKw::Font:
            FPendingLevel.Font = Param;
            break;
        default:
            break;
    }
}

void TRtfReader::TableEntryWord(TRtfKw K, int32_t Param) {
    // Font-table words describe the entry most recently begun with \f; the charset is passed with
    // the document's current code page.
    if (Top().Dest == TDest::FontTable) {
        if (K == TRtfKw::Font) FFonts.Begin(Param);
        if (K == TRtfKw::Charset) FFonts.SetCharset(Param, FCodePage);
        if (K == TRtfKw::CodePage) FFonts.SetCodePage(Param);
        return;
    }
    if (Top().Dest != TDest::ColorTable) return;
    // Each component applies to the color entry being built in FColors.
    if (K == TRtfKw::Red) FColors.SetRed(Param);
    if (K == TRtfKw::Green) FColors.SetGreen(Param);
    if (K == TRtfKw::Blue) FColors.SetBlue(Param);
}

// Document-wide settings; none of these are kept per group.
bool TRtfReader::DocumentWord(const TRtfKeyword& K, int32_t Param) {
    switch (K.Kind) {
        case TRtfKw::Ansi:
            FCodePage = 1252;
            // -2 matches no font, since -1 already means the default, so the next code-page lookup
            // is redone under the new document code page.
            FCachedFont = -2;
            return true;
        case TRtfKw::Mac:
            FCodePage = 10000;
            FCachedFont = -2;
            return true;
        case TRtfKw::Pc:
            FCodePage = 437;
            FCachedFont = -2;
            return true;
        case TRtfKw::Pca:
            FCodePage = 850;
            FCachedFont = -2;
            return true;
        case TRtfKw::AnsiCpg:
            FCodePage = Param;
            FCachedFont = -2;
            return true;
        case TRtfKw::Deff:
            // Characters whose state still has Font -1 are to use this font.
            FDefaultFont = Param;
            return true;
        case TRtfKw::DefTab:
            // A zero or negative tab width is ignored, keeping the sink's current one.
            if (Param > 0) FSink.DefaultTabWidth(Twips(Param));
            return true;
        case TRtfKw::FootnoteStart:
            // Clamped so that the post-increment in FootnoteMark stays far from overflow.
            FFootnote = std::clamp(Param, 0, 1000000);
            return true;
        case TRtfKw::FootnoteFormat:
            FFootnoteFormat = K.Char;
            return true;
        default:
            return false;
    }
}

// Changes the current group's character state, which closing the group discards along with the
// rest of it.
bool TRtfReader::CharacterWord(TRtfKw K, bool HasParam, int32_t Param) {
    TCharState& C = Top().Char;
    // A toggle with no parameter or a nonzero one turns on; \b0 turns bold off.
    const bool On = !HasParam || Param != 0;
    switch (K) {
        case TRtfKw::Plain:
            // \plain resets every property, including the font back to -1, the default.
            C = TCharState();
            return true;
        case TRtfKw::Bold:
            C.Bold = On;
            return true;
        case TRtfKw::Italic:
            C.Italic = On;
            return true;
        case TRtfKw::Underline:
            C.Underline = On;
            return true;
        case TRtfKw::UnderlineNone:
            C.Underline = false;
            return true;
        case TRtfKw::Strike:
            C.Strike = On;
            return true;
        case TRtfKw::Hidden:
            C.Hidden = On;
            return true;
        case TRtfKw::Caps:
            C.AllCaps = On;
            return true;
        case TRtfKw::SmallCaps:
            C.SmallCaps = On;
            return true;
        case TRtfKw::Super:
            C.Script = rsSuper;
            return true;
        case TRtfKw::Sub:
            C.Script = rsSub;
            return true;
        case TRtfKw::NoSuperSub:
            C.Script = rsNormal;
            return true;
        case TRtfKw::FontSize:
            // Half-points; a missing or absurd size falls back to or stops at a sane one.
            C.HalfPoints = HasParam && Param > 0 ? std::clamp(Param, 2, 3276) : 24;
            return true;
        case TRtfKw::Font:
            C.Font = Param;
            return true;
        case TRtfKw::Foreground:
            C.Foreground = Param;
            return true;
        case TRtfKw::Background:
            C.Background = Param;
            return true;
        default:
            return false;
    }
}

bool TRtfReader::ParagraphWord(TRtfKw K, bool HasParam, int32_t Param) {
    // Changes the current group's paragraph format; it is sent with the text run by run, so the
    // format in force when characters are appended is what counts.
    TRtfParaFormat& P = Top().Para;
    switch (K) {
        case TRtfKw::Pard:
            // \pard also drops list membership and InTable, since both live in TRtfParaFormat.
            P = TRtfParaFormat();
            return true;
        case TRtfKw::AlignLeft:
            P.Align = raLeft;
            return true;
        case TRtfKw::AlignRight:
            P.Align = raRight;
            return true;
        case TRtfKw::AlignCenter:
            P.Align = raCenter;
            return true;
        case TRtfKw::AlignJustify:
            P.Align = raJustify;
            return true;
        case TRtfKw::LeftIndent:
            P.LeftIndent = Twips(Param);
            return true;
        case TRtfKw::RightIndent:
            P.RightIndent = Twips(Param);
            return true;
        case TRtfKw::FirstIndent:
            P.FirstIndent = Twips(Param);
            return true;
        case TRtfKw::SpaceBefore:
            // Spacing cannot be negative: \sb-200 becomes 0.
            P.SpaceBefore = std::max(0, Twips(Param));
            return true;
        case TRtfKw::SpaceAfter:
            P.SpaceAfter = std::max(0, Twips(Param));
            return true;
        case TRtfKw::LineSpacing:
            P.LineSpacing = Twips(Param);
            return true;
        case TRtfKw::LineMultiple:
            P.LineMultiple = !HasParam || Param != 0;
            return true;
        case TRtfKw::InTable:
            P.InTable = true;
            return true;
        case TRtfKw::TabStop:
            // Tab stops past KRtfMaxTabStops are dropped, and a negative position becomes 0.
            if (P.TabCount < KRtfMaxTabStops) P.Tabs[P.TabCount++] = std::max(0, Twips(Param));
            return true;
        case TRtfKw::PatternBack:
            P.PatternBack = Param;
            // Each of the three shading words recomputes the background from all three, so their
            // order in the input does not change the result.
            P.Background = ShadingColor(P.PatternBack, P.PatternFore, P.Shading);
            return true;
        case TRtfKw::PatternFore:
            P.PatternFore = Param;
            P.Background = ShadingColor(P.PatternBack, P.PatternFore, P.Shading);
            return true;
        case TRtfKw::Shading:
            // The shading amount is kept to 0..10000 before it is used.
            P.Shading = std::clamp(Param, 0, 10000);
            P.Background = ShadingColor(P.PatternBack, P.PatternFore, P.Shading);
            return true;
        case TRtfKw::OverrideList:
            P.List = Param;
            return true;
        case TRtfKw::ListLevelNumber:
            // The level is kept to 0..8, the levels a template can name; \ilvl20 becomes 8.
            P.ListLevel = std::clamp(Param, 0, static_cast<int32_t>(KMaxLevels) - 1);
            return true;
        default:
            return false;
    }
}

// The words of a table row's definition: its cells' edges, shading and borders.
bool TRtfReader::RowWord(const TRtfKeyword& K, bool HasParam, int32_t Param) {
    // Row words work on reader-wide state, not per group, since a row definition spans groups.
    switch (K.Kind) {
        case TRtfKw::RowDefaults:
            // \trowd starts a new definition: cells, row borders and the pending cell are emptied,
            // and the row is marked as not yet announced.
            FRowCells.clear();
            FCell = TRtfCellDef();
            for (TRtfBorder& B : FRowBorders) B = TRtfBorder();
            FBorder = nullptr;
            FRowAnnounced = false;
            return true;
        case TRtfKw::CellEdge:
            // \cellx completes the pending cell; past 64 cells it is dropped, but the pending cell
            // is still reset.
            FCell.Edge = Twips(Param);
            if (FRowCells.size() < KMaxCells) FRowCells.push_back(FCell);
            FCell = TRtfCellDef();
            // Clearing FBorder stops later border words from changing the cell that has just been
            // stored.
            FBorder = nullptr;
            FRowAnnounced = false;
            return true;
        case TRtfKw::CellPatternBack:
            FCell.PatternBack = Param;
            FCell.Background = ShadingColor(FCell.PatternBack, FCell.PatternFore, FCell.Shading);
            return true;
        case TRtfKw::CellPatternFore:
            FCell.PatternFore = Param;
            FCell.Background = ShadingColor(FCell.PatternBack, FCell.PatternFore, FCell.Shading);
            return true;
        case TRtfKw::CellShading:
            FCell.Shading = std::clamp(Param, 0, 10000);
            FCell.Background = ShadingColor(FCell.PatternBack, FCell.PatternFore, FCell.Shading);
            return true;
        case TRtfKw::CellBorder:
            // K.Char picks the edge; any letter other than t, l or b selects the right edge.
            FBorder = K.Char == u't' ? &FCell.Top
                      : K.Char == u'l' ? &FCell.Left
                      : K.Char == u'b' ? &FCell.Bottom
                                       : &FCell.Right;
            *FBorder = TRtfBorder();
            return true;
        case TRtfKw::RowBorder: {
            const std::u16string_view Edges = u"tlbrhv";
            // K.Char picks one of the six row edges in the order t, l, b, r, h, v; for example, h
            // selects index 4.
            FBorder = &FRowBorders[Edges.find(K.Char)];
            *FBorder = TRtfBorder();
            return true;
        }
        case TRtfKw::ParaBorder:
            // Paragraph borders are not kept; pointing at FNoBorder absorbs their style, width and
            // color words.
            FBorder = &FNoBorder;
            return true;
        case TRtfKw::BorderStyle:
            // Style words with no edge selected are ignored.
            if (!FBorder) return true;
            // n means no border; d, o and - pick double, dotted and dashed, and any other letter
            // gives a single line.
            FBorder->Set = K.Char != u'n';
            FBorder->Style = K.Char == u'd'   ? TRtfBorder::Double
                             : K.Char == u'o' ? TRtfBorder::Dotted
                             : K.Char == u'-' ? TRtfBorder::Dashed
                                              : TRtfBorder::Single;
            return true;
        case TRtfKw::BorderWidth:
            // Widths are kept to 0..1440 twips, one inch; a bare \brdrw gives 0.
            if (FBorder) FBorder->Twips = HasParam ? std::clamp(Param, 0, 1440) : 0;
            return true;
        case TRtfKw::BorderColor:
            if (FBorder) FBorder->Color = FColors.At(Param);
            return true;
        default:
            return false;
    }
}

// Words that produce text or end structure, appended through the current run.
void TRtfReader::StructureWord(const TRtfKeyword& K, int32_t Param) {
    (void)Param;
    switch (K.Kind) {
        case TRtfKw::Cell:
            EndCell();
            break;
        case TRtfKw::Row:
            EndRow();
            break;
        case TRtfKw::NestedCell:
            // A nested table's cells are flattened to tab-separated text, and each nested row ends
            // a paragraph.
            Append(u'\t');
            break;
        case TRtfKw::NestedRow:
        case TRtfKw::Par:
            EndParagraph();
            break;
        case TRtfKw::Line:
            // \line becomes U+2028, a line break inside the paragraph rather than a new one.
            Append(u'\u2028');
            break;
        case TRtfKw::Tab:
            Append(u'\t');
            break;
        case TRtfKw::Char:
            Append(K.Char);
            break;
        case TRtfKw::FootnoteMark:
            FootnoteMark();
            break;
        default:
            break;
    }
}

namespace {

// Widens each byte to a UTF-16 unit; it is used only on digits and ASCII letters here.
std::u16string Ascii(const std::string& S) {
    return std::u16string(S.begin(), S.end());
}

// Values outside 1..3999 fall back to decimal; otherwise the largest steps are taken greedily, so
// 1994 gives m, cm, xc, iv, which reads "mcmxciv".
std::u16string Roman(int N, bool Upper) {
    if (N <= 0 || N >= 4000) return Ascii(std::to_string(N));
    const std::pair<int, const char*> Steps[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                 {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                 {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                 {1, "i"}};
    std::string S;
    for (auto [V, Text] : Steps) {
        for (; N >= V; N -= V) S += Text;
    }
    if (Upper) {
        // Every character is a lowercase letter here, so shifting by 'A' - 'a' gives uppercase.
        for (char& C : S) C = static_cast<char>(C - 'a' + 'A');
    }
    return Ascii(S);
}

// a, b, ... z, aa, bb, ... as word processors count in letters.
std::u16string Letters(int N, bool Upper) {
    if (N <= 0) return Ascii(std::to_string(N));
    const char16_t Base = Upper ? u'A' : u'a';
    // The letter cycles every 26 and its copies grow by one per cycle, capped at 50: N=1 gives
    // "a", N=27 gives "aa" and N=28 gives "bb".
    std::u16string S(static_cast<size_t>(std::min((N - 1) / 26 + 1, 50)), Base + (N - 1) % 26);
    return S;
}

// Formats one list counter by the level's \levelnfc: 1 to 4 go to Roman or Letters, 22 pads with a
// zero, 23 and 255 give nothing, and any other value gives plain decimal.
std::u16string Number(int N, int Format) {
    switch (Format) {
        case 1:
            return Roman(N, true);
        case 2:
            return Roman(N, false);
        case 3:
            return Letters(N, true);
        case 4:
            return Letters(N, false);
        case 22: {
            // Built in place: g++ 12 sees a false overlap (-Wrestrict) in the sum of the two.
            std::u16string Padded = Ascii(std::to_string(N));
            // Only 0..9 are padded, so 7 gives "07", while 12 and -3 stay as they are.
            if (N >= 0 && N < 10) Padded.insert(Padded.begin(), u'0');
            return Padded;
        }
        case 23:
        case 255:
            return {};
        default:
            return Ascii(std::to_string(N));
    }
}

}  // namespace

// The next footnote's number where the text refers to it; the footnote itself stays hidden.
void TRtfReader::FootnoteMark() {
    // Each mark takes the next number, whether or not it shows.
    const int N = FFootnote++;
    std::u16string Mark;
    switch (FFootnoteFormat) {
        case u'a':
        case u'A':
            Mark = Letters(N, FFootnoteFormat == u'A');
            break;
        case u'i':
        case u'I':
            Mark = Roman(N, FFootnoteFormat == u'I');
            break;
        case u'*': {
            const std::u16string_view Chicago = u"*\u2020\u2021\u00A7";
            // The four marks repeat with growing count, capped at 10: N=1 gives one asterisk and
            // N=5 gives two asterisks; N at or below 0 takes the first mark once.
            Mark = std::u16string(static_cast<size_t>(std::min((N - 1) / 4 + 1, 10)),
                                  Chicago[static_cast<size_t>(std::max(N - 1, 0) % 4)]);
            break;
        }
        default:
            Mark = Ascii(std::to_string(N));
    }
    // Appended like ordinary text, so the mark takes the current character formatting.
    for (char16_t C : Mark) Append(C);
}

// Builds a list paragraph's marker and advances its level's counter, so it must be called once per
// paragraph. Font receives the level's font.
std::u16string TRtfReader::ListMarker(const TRtfParaFormat& Para, int& Font) {
    if (Para.List == 0) return {};
    auto Override = FOverrides.find(Para.List);
    auto L = FLists.find(Override == FOverrides.end() ? Para.List : Override->second);
    // A marker is made only when \ls names a known override whose list is also known; otherwise
    // there is none and no counter moves.
    if (Override == FOverrides.end() || L == FLists.end()) return {};
    auto& Levels = L->second.Levels;
    if (Levels.empty()) return {};
    // A level beyond those defined uses the last defined level.
    const size_t At = std::min(static_cast<size_t>(Para.ListLevel), Levels.size() - 1);
    TListLevel& Level = Levels[At];
    // A level's first use gives its start value and later uses count up; every deeper level is
    // reset, so it restarts. With both levels starting at 1, paragraphs at levels 0, 1, 1, 0, 1
    // count 1, 1, 2, 2, 1.
    Level.Counter = Level.Started ? Level.Counter + 1 : Level.Start;
    Level.Started = true;
    for (size_t I = At + 1; I < Levels.size(); ++I) Levels[I].Started = false;
    Font = Level.Font;
    std::u16string Out;
    // The template's first character is its length; characters 0 to 8 stand for the numbers of
    // those levels.
    if (!Level.Text.empty()) {
        // The stated length is trusted only up to the characters present. For a template of length
        // 3 holding placeholder 0, '.', placeholder 1, the output is "2.1" when level 0 is at 2
        // and level 1 is at 1.
        const size_t Length = std::min<size_t>(Level.Text[0], Level.Text.size() - 1);
        for (size_t I = 1; I <= Length; ++I) {
            const char16_t C = Level.Text[I];
            if (C < KMaxLevels) {
                // A placeholder for a level not yet used shows that level's start value.
                const TListLevel& Of = Levels[std::min<size_t>(C, Levels.size() - 1)];
                Out += Number(Of.Started ? Of.Counter : Of.Start, Of.Format);
            } else {
                Out.push_back(C);
            }
        }
    }
    // Symbol fonts' private-use characters (U+F0xx) are their own glyphs.
    const TRtfFont* F = FFonts.Find(Font);
    if (F && (F->CodePage == KSymbolCodePage || F->CodePage == KSymbolFontCodePage)) {
        for (char16_t& C : Out) {
            // A U+F0xx character is first brought down to its byte, and any byte is then mapped
            // through SymbolBullet with the font's name.
            if (C >= 0xF000 && C <= 0xF0FF) C = static_cast<char16_t>(C - 0xF000);
            if (C < 0x100) C = SymbolBullet(F->Name, static_cast<uint8_t>(C));
        }
    }
    // Follow 0 adds a tab and 1 a space; 2 or any other value adds nothing.
    if (Level.Follow == 0) Out.push_back(u'\t');
    if (Level.Follow == 1) Out.push_back(u' ');
    return Out;
}

// A field's end: without a result, the text a reader would see comes from its instruction.
void TRtfReader::EndField() {
    if (FFields.empty()) return;
    // Fields nest, so the innermost one is the one that closes.
    TField F = std::move(FFields.back());
    FFields.pop_back();
    // A result without text is as good as none.
    if (F.InResult && FAppended > F.ResultStart) return;
    // For example, {\field{\*\fldinst SYMBOL 183 \f "Symbol"}{\fldrslt }} has an empty result, so
    // the character comes from the instruction.
    for (char16_t C : FieldText(F.Inst)) Append(C);
}

std::u16string TRtfReader::FieldText(const std::u16string& Inst) {
    // The instruction's words; quoted ones keep their spaces.
    std::vector<std::u16string> Words;
    // Spaces, tabs and control characters separate words; a quote opens a word that runs to the
    // next quote, or to the end if none follows.
    for (size_t I = 0; I < Inst.size();) {
        if (Inst[I] == u' ' || Inst[I] == u'\t' || Inst[I] < 0x20) {
            ++I;
        } else if (Inst[I] == u'"') {
            size_t End = Inst.find(u'"', I + 1);
            if (End == std::u16string::npos) End = Inst.size();
            Words.push_back(Inst.substr(I + 1, End - I - 1));
            I = End + 1;
        } else {
            size_t End = I;
            while (End < Inst.size() && Inst[End] != u' ' && Inst[End] != u'\t' && Inst[End] != u'"') ++End;
            Words.push_back(Inst.substr(I, End - I));
            I = End;
        }
    }
    if (Words.empty()) return {};
    std::u16string Kind = Words[0];
    // Only ASCII letters are uppercased, so the kind is matched without regard to case.
    for (char16_t& C : Kind) {
        if (C >= u'a' && C <= u'z') C = static_cast<char16_t>(C - u'a' + u'A');
    }
    if (Kind == u"MACROBUTTON") {
        // MACROBUTTON name display text: the display text as written.
        size_t At = Inst.find(u"MACROBUTTON");
        if (At == std::u16string::npos) {
            // The text is located again in the raw instruction so the display text keeps its
            // spacing, but only these three casings are found; any other gives no text.
            for (const char16_t* K : {u"macrobutton", u"Macrobutton"}) {
                if (At == std::u16string::npos) At = Inst.find(K);
            }
        }
        if (At == std::u16string::npos || Words.size() < 3) return {};
        // 11 is the length of MACROBUTTON. For "MACROBUTTON Go Click here " the name Go is passed
        // over and "Click here" is returned, with trailing spaces and control characters trimmed.
        size_t I = At + 11;
        while (I < Inst.size() && Inst[I] == u' ') ++I;
        while (I < Inst.size() && Inst[I] != u' ') ++I;  // the macro's name
        while (I < Inst.size() && Inst[I] == u' ') ++I;
        std::u16string Text = Inst.substr(I);
        while (!Text.empty() && (Text.back() == u' ' || Text.back() < 0x20)) Text.pop_back();
        return Text;
    }
    if (Kind == u"SYMBOL" && Words.size() >= 2) {
        // SYMBOL number [\f "font"] [\u | \a | \j | \h] [\s size]
        const std::u16string& N = Words[1];
        int64_t Value = 0;
        // A number is decimal, or hex after 0x: "0xB7" and "183" both give 183.
        bool Hex = N.size() > 2 && N[0] == u'0' && (N[1] == u'x' || N[1] == u'X');
        // Accumulation stops once the value reaches 0x110000, so a long digit string cannot
        // overflow; any character that is not a digit yields no text.
        for (size_t I = Hex ? 2 : 0; I < N.size() && Value < 0x110000; ++I) {
            const char16_t C = N[I];
            int D = C >= u'0' && C <= u'9'   ? C - u'0'
                    : Hex && C >= u'a' && C <= u'f' ? C - u'a' + 10
                    : Hex && C >= u'A' && C <= u'F' ? C - u'A' + 10
                                                     : -1;
            if (D < 0) return {};
            Value = Value * (Hex ? 16 : 10) + D;
        }
        std::u16string FontName;
        bool Unicode = false;
        for (size_t I = 2; I < Words.size(); ++I) {
            if ((Words[I] == u"\\f" || Words[I] == u"\\F") && I + 1 < Words.size()) {
                FontName = Words[++I];
            } else if (Words[I] == u"\\u" || Words[I] == u"\\U") {
                Unicode = true;
            }
        }
        // Zero and values that do not fit one UTF-16 unit give no text.
        if (Value <= 0 || Value > 0xFFFF) return {};
        // Narrowed only to compare with "Symbol"; the match is case-sensitive.
        std::string Font(FontName.begin(), FontName.end());
        // In the Symbol font both a byte and its U+F0xx form map through the font's own table by
        // the low byte.
        if (Font == "Symbol" && (Value < 0x100 || (Value >= 0xF000 && Value <= 0xF0FF))) {
            return {SymbolFontChar(static_cast<uint8_t>(Value & 0xFF))};
        }
        if (!Unicode && Value < 0x100) return {DecodeCodePageByte(FCodePage, static_cast<uint8_t>(Value))};
        return {static_cast<char16_t>(Value)};
    }
    return {};
}
