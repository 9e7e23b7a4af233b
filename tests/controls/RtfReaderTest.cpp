// Hand-written Rich Text Format: what each construct shows as text and formatting.
#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextTable>
#include <functional>

#include "controls/RichTextProbe.h"

namespace {

// Shown is compared byte for byte as std::string, so the expected UTF-8 must match exactly,
// including characters such as U+2028 and U+FFFD.
struct TTextCase {
    const char* Rtf;
    const char* Shown;  // UTF-8, paragraphs joined by '\n'
};

class RtfText : public ::testing::TestWithParam<TTextCase> {};

// The RTF source is streamed with a failed comparison so the failing case can be picked out among
// the many values sharing this one test.
TEST_P(RtfText, Shows) {
    auto Doc = ReadRtf(GetParam().Rtf);
    EXPECT_EQ(Paragraphs(*Doc).toStdString(), GetParam().Shown) << GetParam().Rtf;
}

// Raw CR and LF inside text are dropped, while a backslash followed by LF acts as \par. \line
// gives U+2028, and \page and \sect start new paragraphs. A final \par adds no empty paragraph,
// but \par\par does. Text after the outer closing brace is ignored, and whitespace before the
// opening brace is accepted.
INSTANTIATE_TEST_SUITE_P(
    Paragraphs, RtfText,
    ::testing::Values(TTextCase{R"({\rtf1 Hello\par World})", "Hello\nWorld"},
                      TTextCase{"{\\rtf1 A\r\nB\\\nC}", "AB\nC"},  // line ends: none; \<LF> = \par
                      TTextCase{R"({\rtf1 A\line B\tab C\page D\sect E})", "A\u2028B\tC\nD\nE"},
                      TTextCase{R"({\rtf1 A\par\par B\par})", "A\n\nB"},
                      TTextCase{R"({\rtf1 A}B)", "A"}, TTextCase{"  {\\rtf1 lead}", "lead"}));

// Both \'hh escapes and raw high bytes are read through the current code page, which is 1252 for
// plain \ansi and is changed by \ansicpg. A font's \fcharset overrides it, so \'c4 reads as "Д"
// under f1 (charset 204) and "Ä" under f0. Under 932, valid two-byte pairs combine, and a lone
// lead byte becomes U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    CodePages, RtfText,
    ::testing::Values(TTextCase{R"({\rtf1\ansi caf\'e9 \'93q\'94})", "café “q”"},
                      TTextCase{"{\\rtf1\\ansi caf\xe9}", "café"},
                      TTextCase{R"({\rtf1\ansi\ansicpg1251 \'c4\'e0})", "Да"},
                      TTextCase{R"({\rtf1\ansi\ansicpg1250 \'8a\'b9})", "Šą"},
                      // Issue 18: code page 932 is Shift-JIS now, where 0xE9 leads a
                      // two-byte character; alone it is none (it read as 1252's "é" before).
                      TTextCase{R"({\rtf1\ansi\ansicpg932 \'e9})", "\uFFFD"},
                      TTextCase{R"({\rtf1\ansi\ansicpg932 \'82\'a0\'83\'41B})", "あアB"},
                      TTextCase{R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial Cyr;}})"
                                R"(\f1\'c4\f0\'c4})",
                                "ДÄ"},
                      TTextCase{R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}}{\listtext\f1\'b7\tab})"
                                R"(Item})",
                                "•\tItem"}));

INSTANTIATE_TEST_SUITE_P(
    Unicode, RtfText,
    ::testing::Values(TTextCase{R"({\rtf1 \u233?t\u233?})", "été"},
                      TTextCase{R"({\rtf1\uc1 \u8220\'93quoted\u8221\'94})", "“quoted”"},
                      TTextCase{R"({\rtf1\uc2 \u8364 XYZ})", "€Z"},
                      TTextCase{R"({\rtf1\uc2\u8212\'97\emdash x})", "—x"},
                      TTextCase{R"({\rtf1\uc0\u233 e})", "ée"},
                      TTextCase{R"({\rtf1\uc3 {\u233 a}bc})", "ébc"},
                      TTextCase{R"({\rtf1 {\uc3 x}\u233 ab})", "xéb"},  // \uc is the group's
                      TTextCase{R"({\rtf1 \u-10179?\u-8704?})", "\U0001F600"},
                      TTextCase{R"({\rtf1 \u-4064?})", "\uF020"},
                      TTextCase{R"({\rtf1 \u55357?x})", "\uFFFDx"}));

// \~ gives a no-break space, \- a soft hyphen and \_ a non-breaking hyphen (U+2011). Escaped
// braces and backslash come out literally.
INSTANTIATE_TEST_SUITE_P(
    Specials, RtfText,
    ::testing::Values(
        TTextCase{R"({\rtf1 \emdash\endash\lquote\rquote\ldblquote\rdblquote\bullet})", "—–‘’“”•"},
        TTextCase{R"({\rtf1 a\~b\-c\_d\{\}\\})", "a\u00A0b\u00ADc\u2011d{}\\"},
        TTextCase{R"({\rtf1 \emspace\enspace\qmspace|})", "\u2003\u2002\u2005|"}));

INSTANTIATE_TEST_SUITE_P(
    Skipped, RtfText,
    ::testing::Values(
        TTextCase{R"({\rtf1{\info{\title T}{\author W}}{\*\generator G;}{\stylesheet{\s0 N;}})"
                  R"({\pict\pngblip 89504e47}{\object{\*\objdata 0102}}{\*\unknown X}{\header H})"
                  R"({\footer F}{\listtable{\list L}}{\*\rsidtbl \rsid1}A})",
                  "A"},
        TTextCase{R"({\rtf1 x{\field{\*\fldinst HYPERLINK "u"}{\fldrslt link}}y})", "xlinky"},
        TTextCase{R"({\rtf1{\field{\fldinst PAGE}{\fldrslt 3}}})", "3"},
        TTextCase{R"({\rtf1 A\bin3 {}\B})", "AB"},
        TTextCase{R"({\rtf1 A{\v hidden\par}B\v0 C})", "ABC"},
        TTextCase{R"({\rtf1{\upr{ansi}{\*\ud{uni}}}})", "uni"},
        TTextCase{R"({\rtf1 a\*b})", "ab"},  // \* without a word marks nothing
        TTextCase{R"({\rtf1{\pntext 1.\tab}One})", "1.\tOne"}));

INSTANTIATE_TEST_SUITE_P(
    Malformed, RtfText,
    ::testing::Values(
        TTextCase{R"({\rtf1)", ""}, TTextCase{R"({\rtf1 A)", "A"},
        TTextCase{R"({\rtf1 A}}}}B)", "A"}, TTextCase{R"({\rtf1 A\)", "A"},
        TTextCase{R"({\rtf1 A\')", "A"}, TTextCase{R"({\rtf1 A\'4)", "A"},
        TTextCase{R"({\rtf1 A\'4B})", "AK"}, TTextCase{R"({\rtf1 \'zz})", "zz"},
        TTextCase{R"({\rtf1 \u})", ""}, TTextCase{R"({\rtf1 \u99999999999 x})", "\uFFFD"},
        TTextCase{R"({\rtf1 \u-99999999999 x})", "\uFFFD"},
        TTextCase{R"({\rtf1 A\bin999999999 BC})", "A"}, TTextCase{R"({\rtf1 A\bin-5 B})", "AB"},
        TTextCase{R"({\rtf1\uc2147483647 \u233 abc}tail)", "é"},
        TTextCase{R"({\rtf1\uc-5 \u233 a})", "éa"},
        TTextCase{R"({\rtf1{\fonttbl{\f0 Ar}{\f1;;}{\fcharset0}\f}\f0 ok})", "ok"},
        TTextCase{R"({\rtf1{\colortbl\red999\green-4;;\blue}\cf99 ok\cf-1 !})", "ok!"},
        TTextCase{R"({\rtf1 \fs-1 a\fs99999999999 b\li99999999999 c\sb-9 d\par})", "abcd"},
        TTextCase{"{\\rtf1 \0nul\x01}", ""},
        TTextCase{"{\\rtf1 a\x01"
                  "b}",
                  "ab"}));

// Bold set inside 200000 nested groups must end at the matching close, leaving Y normal. With
// 500000 groups never closed, the text on both sides is still kept.
TEST(RtfReader, DeepNestingIsBoundedAndKeepsText) {
    std::string Rtf = "{\\rtf1 ";
    Rtf += std::string(200000, '{') + "\\b X" + std::string(200000, '}') + "Y}";
    auto Doc = ReadRtf(Rtf);
    EXPECT_EQ(Paragraphs(*Doc).toStdString(), "XY");
    EXPECT_EQ(FormatOf(*Doc, "X").fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatOf(*Doc, "Y").fontWeight(), QFont::Normal);

    auto Unclosed = ReadRtf("{\\rtf1 A" + std::string(500000, '{') + "B");
    EXPECT_EQ(Paragraphs(*Unclosed).toStdString(), "AB");
}

// A 100000-letter control word with parameter 9 is skipped as a single unknown token. \fs with
// 100000 nines is expected to be held at 1638 points, a half-point value of 3276.
TEST(RtfReader, HugeWordsAndNumbersStayOneToken) {
    std::string Rtf =
        "{\\rtf1 \\" + std::string(100000, 'x') + "9 A\\fs" + std::string(100000, '9') + " B}";
    auto Doc = ReadRtf(Rtf);
    EXPECT_EQ(Paragraphs(*Doc).toStdString(), "AB");
    EXPECT_DOUBLE_EQ(FormatOf(*Doc, "B").fontPointSize(), 1638.0);
}

// Word is the text whose character format FormatOf looks up, Holds checks that format, and What
// names the property in a failure message.
struct TFormatCase {
    const char* Rtf;
    const char* Word;
    std::function<bool(const QTextCharFormat&)> Holds;
    const char* What;
};

class RtfCharacter : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(RtfCharacter, Formats) {
    auto Doc = ReadRtf(GetParam().Rtf);
    EXPECT_TRUE(GetParam().Holds(FormatOf(*Doc, GetParam().Word)))
        << GetParam().What << " in " << GetParam().Rtf;
}

// \fs counts half points, so \fs40 is 20 points and \fs0 falls back to 12. The colour table's
// first, empty entry is index 0, so \cf1 is the first defined colour. \cf0 leaves no
// ForegroundBrush set. \highlight and \cb both set the background. \deff1 selects f1 before any \f
// appears, and the \*\panose group does not enter the font name.
INSTANTIATE_TEST_SUITE_P(
    Styles, RtfCharacter,
    ::testing::Values(
        TFormatCase{R"({\rtf1 \b bold\b0 plain})", "bold",
                    [](auto& F) { return F.fontWeight() == QFont::Bold; }, "bold"},
        TFormatCase{R"({\rtf1 \b bold\b0 plain})", "plain",
                    [](auto& F) { return F.fontWeight() == QFont::Normal; }, "not bold"},
        TFormatCase{R"({\rtf1 {\b in}out})", "out",
                    [](auto& F) { return F.fontWeight() == QFont::Normal; }, "group ends bold"},
        TFormatCase{
            R"({\rtf1 \i\ul\strike all\plain none})", "all",
            [](auto& F) { return F.fontItalic() && F.fontUnderline() && F.fontStrikeOut(); },
            "italic, underline, strike"},
        TFormatCase{
            R"({\rtf1 \i\ul\strike all\plain none})", "none",
            [](auto& F) { return !F.fontItalic() && !F.fontUnderline() && !F.fontStrikeOut(); },
            "\\plain resets"},
        TFormatCase{R"({\rtf1 \uldb x\ulnone y})", "y", [](auto& F) { return !F.fontUnderline(); },
                    "\\ulnone"},
        TFormatCase{R"({\rtf1 \ulwave w})", "w", [](auto& F) { return F.fontUnderline(); },
                    "underline style"},
        TFormatCase{R"({\rtf1 \fs40 big})", "big",
                    [](auto& F) { return F.fontPointSize() == 20.0; }, "20 points"},
        TFormatCase{R"({\rtf1 \fs0 zero})", "zero",
                    [](auto& F) { return F.fontPointSize() == 12.0; }, "default size"},
        TFormatCase{R"({\rtf1{\fonttbl{\f0\froman Times;}{\f1\fswiss{\*\panose 0}Arial;}}\f1 x})",
                    "x",
                    [](auto& F) { return F.fontFamilies().toStringList() == QStringList{"Arial"}; },
                    "font face"},
        TFormatCase{
            R"({\rtf1\deff1{\fonttbl{\f1 Verdana;}} x})", "x",
            [](auto& F) { return F.fontFamilies().toStringList() == QStringList{"Verdana"}; },
            "default font"},
        TFormatCase{R"({\rtf1{\colortbl;\red255\green0\blue0;}\cf1 red\cf0 dflt})", "red",
                    [](auto& F) { return F.foreground().color() == QColor(255, 0, 0); }, "colour"},
        TFormatCase{R"({\rtf1{\colortbl;\red255\green0\blue0;}\cf1 red\cf0 dflt})", "dflt",
                    [](auto& F) { return !F.hasProperty(QTextFormat::ForegroundBrush); },
                    "auto colour"},
        TFormatCase{R"({\rtf1{\colortbl;\red0\green0\blue255;}\highlight1 hl})", "hl",
                    [](auto& F) { return F.background().color() == QColor(0, 0, 255); },
                    "highlight"},
        TFormatCase{R"({\rtf1{\colortbl;\red0\green128\blue0;}\cb1 cb})", "cb",
                    [](auto& F) { return F.background().color() == QColor(0, 128, 0); },
                    "background"},
        TFormatCase{
            R"({\rtf1 x\super 2\nosupersub y})", "2",
            [](auto& F) { return F.verticalAlignment() == QTextCharFormat::AlignSuperScript; },
            "superscript"},
        TFormatCase{R"({\rtf1 \caps shout})", "shout",
                    [](auto& F) { return F.fontCapitalization() == QFont::AllUppercase; },
                    "capitals"}));

// Twips become pixels at 96 per inch: 1440 twips is one inch, or 96 pixels. 720 gives 48, -360
// gives -24, 240 gives 16 and 120 gives 8. Each \pard resets the paragraph, so "plain" is
// left-aligned with no margin. The mask drops vertical alignment flags.
TEST(RtfReader, ParagraphFormatting) {
    auto Doc = ReadRtf(R"({\rtf1\pard\qr right\par\pard\qc centre\par\pard\qj just\par)"
                       R"(\pard\li1440\ri720\fi-360\sb240\sa120 ind\par\pard plain\par})");
    auto Align = [&](const char* W) {
        return BlockOf(*Doc, W).alignment() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(Align("right"), Qt::AlignRight);
    EXPECT_EQ(Align("centre"), Qt::AlignHCenter);
    EXPECT_EQ(Align("just"), Qt::AlignJustify);
    EXPECT_EQ(Align("plain"), Qt::AlignLeft);
    QTextBlockFormat Ind = BlockOf(*Doc, "ind");
    EXPECT_DOUBLE_EQ(Ind.leftMargin(), 96.0);
    EXPECT_DOUBLE_EQ(Ind.rightMargin(), 48.0);
    EXPECT_DOUBLE_EQ(Ind.textIndent(), -24.0);
    EXPECT_DOUBLE_EQ(Ind.topMargin(), 16.0);
    EXPECT_DOUBLE_EQ(Ind.bottomMargin(), 8.0);
    EXPECT_DOUBLE_EQ(BlockOf(*Doc, "plain").leftMargin(), 0.0);
}

TEST(RtfReader, TableRowsAndCells) {
    auto Doc = ReadRtf(R"({\rtf1 before\par\trowd\cellx1000\cellx2000\intbl r1a\cell r1b\cell\row)"
                       R"(\trowd\cellx1000\cellx2000\cellx3000\intbl r2a\par r2a2\cell r2b\cell)"
                       R"( r2c\cell\row\pard after\par})");
    // The first row gains the second row's third, empty, cell.
    EXPECT_EQ(Paragraphs(*Doc).toStdString(), "before\nr1a\nr1b\n\nr2a\nr2a2\nr2b\nr2c\nafter");
    // find returns a cursor at the word, and currentTable is null when that position lies outside
    // every table.
    QTextTable* Table = Doc->find("r1a").currentTable();
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(Table->rows(), 2);
    EXPECT_EQ(Table->columns(), 3);
    // The second row's \par keeps "r2a2" in the same cell as "r2a", row 1 column 0.
    auto CellOf = [&](const char* W) { return Table->cellAt(Doc->find(W).position()); };
    EXPECT_EQ(CellOf("r2a2").row(), 1);
    EXPECT_EQ(CellOf("r2a2").column(), 0);
    EXPECT_EQ(CellOf("r2c").column(), 2);
    EXPECT_EQ(Doc->find("before").currentTable(), nullptr);
    EXPECT_EQ(Doc->find("after").currentTable(), nullptr);
}

// Two hundred \cellx are defined but the table is held to 64 columns. Cells c64 to c99 are
// appended to the last cell after c63, separated by tabs.
TEST(RtfReader, TableColumnsAreBounded) {
    std::string Rtf = "{\\rtf1\\trowd";
    for (int I = 0; I < 200; ++I) Rtf.append("\\cellx").append(std::to_string(100 * (I + 1)));
    Rtf += "\\intbl ";
    for (int I = 0; I < 100; ++I) Rtf.append("c").append(std::to_string(I)).append("\\cell ");
    Rtf += "\\row}";
    auto Doc = ReadRtf(Rtf);
    QTextTable* Table = Doc->find("c0").currentTable();
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(Table->columns(), 64);
    // What does not fit stays readable in the last cell.
    EXPECT_EQ(Table->cellAt(Doc->find("c99").position()).column(), 63);
    EXPECT_TRUE(Paragraphs(*Doc).contains("c63\tc64\t"));
}

TEST(RtfReader, StrayCellAndRowMarksDoNotBreakTheText) {
    // Marks outside any table row make a table of empty cells; the text around them stays.
    auto Doc = ReadRtf(R"({\rtf1 \row a\cell\cell b\row\row c\par d})");
    EXPECT_EQ(Paragraphs(*Doc).toStdString(), "a\n\n\nbc\nd");
}

}  // namespace
