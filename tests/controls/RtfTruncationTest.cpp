// Documents whose laid-out height Qt could not handle are cut, with a note; ordinary long ones
// are not.
#include <gtest/gtest.h>

#include "controls/RichTextProbe.h"
#include "controls/rtf/HeightBudget.h"
#include "controls/rtf/PlainText.h"

namespace {

// The note text is turned into a QString once, so it can be compared with the document's text.
const QString KNote = QString::fromLatin1(KTruncationNote);

// \fs3276 is 1638-point type. The text must be cut before "after", keep more than 500 W's and end
// with the note in its own paragraph. Laid out at the minimum width, it must also stay under
// 8,000,000 pixels tall.
TEST(RtfTruncation, HugeTypeIsCutAndStillLaysOut) {
    std::string Rtf = "{\\rtf1\\fs3276 " + std::string(60000, 'W') + "\\par after}";
    auto Doc = ReadRtf(Rtf);
    QString Text = Paragraphs(*Doc);
    EXPECT_TRUE(Text.endsWith("\n" + KNote));
    EXPECT_FALSE(Text.contains("after"));
    EXPECT_GT(Text.count(u'W'), 500);
    Doc->setTextWidth(THeightBudget::KMinWidth);
    EXPECT_LT(Doc->size().height(), 8'000'000);
}

TEST(RtfTruncation, HugeSpacingAndLineBreaksAreCut) {
    // 31680 twips above and below each paragraph is 2112 pixels a side, or 4224 pixels per
    // paragraph. Over 5000 paragraphs that comes to about 21 million pixels.
    std::string Spaced = "{\\rtf1\\sb31680\\sa31680 ";
    for (int I = 0; I < 5000; ++I) Spaced += "p\\par ";
    EXPECT_TRUE(Paragraphs(*ReadRtf(Spaced + "}")).endsWith(KNote));

    std::string Lines = "{\\rtf1\\fs400 ";
    for (int I = 0; I < 100000; ++I) Lines += "\\line";
    EXPECT_TRUE(Paragraphs(*ReadRtf(Lines + "}")).endsWith(KNote));

    // \cellx1 makes a one-twip cell, so 50000 x's at 100 points stack into a very tall column.
    std::string Cells =
        "{\\rtf1\\trowd\\cellx1\\intbl\\fs200 " + std::string(50000, 'x') + "\\cell\\row after}";
    auto Doc = ReadRtf(Cells);
    EXPECT_TRUE(Paragraphs(*Doc).endsWith(KNote));
    Doc->setTextWidth(THeightBudget::KMinWidth);
    EXPECT_LT(Doc->size().height(), 8'000'000);
}

// Four thousand twelve-point paragraphs must keep all their text, with no note and "last" at the
// end.
TEST(RtfTruncation, LongOrdinaryDocumentsAreWhole) {
    std::string Rtf = "{\\rtf1 ";
    for (int I = 0; I < 4000; ++I) {
        Rtf += "\\pard\\sa120 Paragraph " + std::to_string(I) +
               " of an ordinary bulletin, with a sentence or two of text in twelve-point type, "
               "as long bulletins have.\\par ";
    }
    auto Doc = ReadRtf(Rtf + "last}");
    QString Text = Paragraphs(*Doc);
    EXPECT_FALSE(Text.contains(KNote));
    EXPECT_TRUE(Text.endsWith("last"));
}

TEST(RtfTruncation, PlainTextIsCutLikewise) {
    QTextDocument Doc;
    Doc.setDefaultFont(QFont("DejaVu Sans", 8));
    // Two million empty lines are cut, with the note, to fewer blocks. Twenty thousand lines
    // followed by "end" stay whole.
    LoadPlainTextDocument(Doc, std::string(2'000'000, '\n'));
    EXPECT_TRUE(Doc.toPlainText().endsWith(KNote));
    EXPECT_LT(Doc.blockCount(), 2'000'000);

    QTextDocument Small;
    Small.setDefaultFont(QFont("DejaVu Sans", 8));
    LoadPlainTextDocument(Small, std::string(20'000, '\n') + "end");
    EXPECT_TRUE(Small.toPlainText().endsWith("end"));
}

}  // namespace
