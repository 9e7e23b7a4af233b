// The reader's handling of control words, one group of meanings per function.
#include <algorithm>

#include "controls/rtf/RtfReader.h"

namespace {

// 22 inches: no page is wider, and every length derived from it stays far from overflow.
constexpr int32_t KMaxTwips = 31680;
constexpr size_t KMaxCells = 64;

int32_t Twips(int32_t V) {
    return std::clamp(V, -KMaxTwips, KMaxTwips);
}

}  // namespace

void TRtfReader::Word(const TRtfToken& T) {
    if (FStarPending) {
        FStarPending = false;
        if (T.Chars != "ud") Top().Dest = TDest::Skip;
    }
    if (Top().Dest == TDest::Skip) {
        // The Unicode half of a \upr pair shows although its group is marked ignorable.
        if (T.Chars == "ud") Top().Dest = Top().UprOuter;
        return;
    }
    TRtfKeyword K = LookupRtfKeyword(T.Chars);
    if (DestinationWord(K.Kind)) return;
    if (K.Kind == TRtfKw::Unicode) {
        if (T.HasParam) UnicodeChar(T.Param);
        return;
    }
    if (K.Kind == TRtfKw::UnicodeSkip) {
        Top().UnicodeSkip = T.HasParam ? std::clamp(T.Param, 0, 255) : 1;
        return;
    }
    if (Top().Dest != TDest::Text) {
        TableEntryWord(K.Kind, T.Param);
        return;
    }
    if (DocumentWord(K.Kind, T.Param)) return;
    if (CharacterWord(K.Kind, T.HasParam, T.Param)) return;
    if (ParagraphWord(K.Kind, T.HasParam, T.Param)) return;
    StructureWord(K, T.Param);
}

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
        default:
            return false;
    }
}

void TRtfReader::TableEntryWord(TRtfKw K, int32_t Param) {
    if (Top().Dest == TDest::FontTable) {
        if (K == TRtfKw::Font) FFonts.Begin(Param);
        if (K == TRtfKw::Charset) FFonts.SetCharset(Param, FCodePage);
        if (K == TRtfKw::CodePage) FFonts.SetCodePage(Param);
        return;
    }
    if (K == TRtfKw::Red) FColors.SetRed(Param);
    if (K == TRtfKw::Green) FColors.SetGreen(Param);
    if (K == TRtfKw::Blue) FColors.SetBlue(Param);
}

bool TRtfReader::DocumentWord(TRtfKw K, int32_t Param) {
    switch (K) {
        case TRtfKw::Ansi:
            FCodePage = 1252;
            FCachedFont = -2;
            return true;
        case TRtfKw::AnsiCpg:
            FCodePage = Param;
            FCachedFont = -2;
            return true;
        case TRtfKw::Deff:
            FDefaultFont = Param;
            return true;
        case TRtfKw::DefTab:
            if (Param > 0) FSink.DefaultTabWidth(Twips(Param));
            return true;
        default:
            return false;
    }
}

bool TRtfReader::CharacterWord(TRtfKw K, bool HasParam, int32_t Param) {
    TCharState& C = Top().Char;
    const bool On = !HasParam || Param != 0;
    switch (K) {
        case TRtfKw::Plain:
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
    TRtfParaFormat& P = Top().Para;
    switch (K) {
        case TRtfKw::Pard:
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
            if (P.TabCount < KRtfMaxTabStops) P.Tabs[P.TabCount++] = std::max(0, Twips(Param));
            return true;
        default:
            return false;
    }
}

void TRtfReader::StructureWord(const TRtfKeyword& K, int32_t Param) {
    switch (K.Kind) {
        case TRtfKw::RowDefaults:
            FRowEdges.clear();
            FRowAnnounced = false;
            break;
        case TRtfKw::CellEdge:
            if (FRowEdges.size() < KMaxCells) FRowEdges.push_back(Twips(Param));
            FRowAnnounced = false;
            break;
        case TRtfKw::Cell:
            EndCell();
            break;
        case TRtfKw::Row:
            EndRow();
            break;
        case TRtfKw::NestedCell:
            Append(u'\t');
            break;
        case TRtfKw::NestedRow:
        case TRtfKw::Par:
            EndParagraph();
            break;
        case TRtfKw::Line:
            Append(u'\u2028');
            break;
        case TRtfKw::Tab:
            Append(u'\t');
            break;
        case TRtfKw::Char:
            Append(K.Char);
            break;
        default:
            break;
    }
}
