// Big and hostile documents load in bounded time and memory: every generated shape at the fuzz
// target's largest input, and every input the fuzzer found. A document that would hang fails by
// the suite's own time-out, not by a timed assertion here.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextTable>
#include <filesystem>

#include "controls/RichTextProbe.h"
#include "controls/RtfShapes.h"
#include "controls/rtf/HeightBudget.h"
#include "controls/rtf/PlainText.h"
#include "controls/rtf/TabWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

const QString KNote = QString::fromLatin1(KTruncationNote);

int Load(const std::string& Bytes) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
}

class RtfShapeBounds : public ::testing::TestWithParam<TRtfShape> {};

TEST_P(RtfShapeBounds, LoadsAndLaysOutAt256KB) {
    EXPECT_EQ(Load(GetParam().Make(256 * 1024 - 64)), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, RtfShapeBounds, ::testing::ValuesIn(RtfShapes()),
                         [](const auto& Info) {
                             std::string N = Info.param.Name;
                             for (char& C : N) {
                                 if (C == '-') C = '_';
                             }
                             return N;
                         });

TEST(RtfBounds, FuzzerFindingsLoad) {
    const std::filesystem::path Dir = std::filesystem::path(KV_TEST_DATA) / "rtf" / "regress";
    int Count = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir)) {
        SCOPED_TRACE(Entry.path().filename().string());
        EXPECT_EQ(Load(ReadTestFile("tests/data/rtf/regress/" + Entry.path().filename().string())),
                  0);
        ++Count;
    }
    EXPECT_GT(Count, 0);
}

QString WithoutBreakOpportunities(QString S) {
    return S.remove(QChar(0x200B));
}

TEST(RtfBounds, LongRunsKeepEveryCharacterAndGetBreakOpportunities) {
    const std::string Run(50000, 'a');
    auto Doc = ReadRtf("{\\rtf1 " + Run + " end}");
    const QString Text = Paragraphs(*Doc);
    EXPECT_EQ(WithoutBreakOpportunities(Text).toStdString(), Run + " end");
    EXPECT_EQ(Text.count(QChar(0x200B)), 49);
    // Ordinary words get none.
    EXPECT_EQ(Paragraphs(*ReadRtf("{\\rtf1 " + std::string(1000, 'b') + " c}")).count(QChar(0x200B)),
              0);
    // Changes of format inside a word count toward its length.
    std::string Runs = "{\\rtf1 ";
    for (int I = 0; I < 200; ++I) Runs += "\\b a\\b0 b";
    const QString RunText = Paragraphs(*ReadRtf(Runs + "}"));
    EXPECT_GT(RunText.count(QChar(0x200B)), 0);
    EXPECT_EQ(WithoutBreakOpportunities(RunText).size(), 400);
}

TEST(RtfBounds, LongTablesAreOneTableOfTheirRows) {
    std::string Rtf = "{\\rtf1 \\trowd\\cellx1000\\cellx2000 ";
    for (int I = 0; I < 1000; ++I) {
        Rtf += "\\intbl r" + std::to_string(I) + "\\cell x\\cell\\row ";
    }
    auto Doc = ReadRtf(Rtf + "\\pard after}");
    QTextTable* Table = Doc->find("r0").currentTable();
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(Table->rows(), 1000);
    EXPECT_EQ(Table->cellAt(Doc->find("r999").position()).row(), 999);
    EXPECT_EQ(Doc->find("after").currentTable(), nullptr);
    EXPECT_TRUE(Paragraphs(*Doc).endsWith("r999\nx\nafter"));
}

TEST(RtfBounds, TablesStopAtTheirCellLimitWithTheNote) {
    std::string Rtf = "{\\rtf1 \\trowd\\cellx1000 ";
    for (size_t I = 0; I < THeightBudget::KMaxCells + 100; ++I) Rtf += "\\intbl a\\cell\\row ";
    auto Doc = ReadRtf(Rtf + "}");
    EXPECT_TRUE(Paragraphs(*Doc).endsWith("\n" + KNote));
    QTextTable* Table = Doc->find("a").currentTable();
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(static_cast<size_t>(Table->rows()), THeightBudget::KMaxCells);
}

TEST(RtfBounds, ColumnsAddedToALongTableCountEveryRowsCells) {
    // New columns reach every row: a wide row after many narrow ones must not make a table of
    // rows times columns cells beyond the limit. Its further cells join the last one.
    std::string Rtf = "{\\rtf1 \\trowd\\cellx1000 ";
    for (int I = 0; I < 2000; ++I) Rtf += "\\intbl a\\cell\\row ";
    for (int I = 0; I < 64; ++I) Rtf += "\\intbl w" + std::to_string(I) + "\\cell ";
    auto Doc = ReadRtf(Rtf + "\\row}");
    QTextTable* Table = Doc->find("a").currentTable();
    ASSERT_NE(Table, nullptr);
    EXPECT_LE(static_cast<size_t>(Table->rows() * Table->columns()), THeightBudget::KMaxCells);
    EXPECT_EQ(Table->rows(), 2001);
    EXPECT_TRUE(Paragraphs(*Doc).contains("w62\tw63"));
}

TEST(RtfBounds, LineBreaksInTinyTypeAreChargedTheLineTheLayoutGives) {
    // A line break in 1-point type still takes a line of the document's own font.
    std::string Rtf = "{\\rtf1\\fs2 ";
    for (int I = 0; I < 600000; ++I) Rtf += "\\line ";
    auto Doc = ReadRtf(Rtf + "}");
    EXPECT_TRUE(Paragraphs(*Doc).endsWith(KNote));
    Doc->setTextWidth(THeightBudget::KMinWidth);
    EXPECT_LT(Doc->documentLayout()->documentSize().height(), 8'000'000);
}

// What Qt's layout goes over for the tabs of the paragraphs that keep tab stops of their own:
// every later piece of the paragraph (a tab, or text between tabs and changes of format) for
// each tab.
struct TTabsKept {
    size_t Tabs = 0;       // in the whole document
    size_t WithStops = 0;  // paragraphs that keep their stops and hold a tab
    size_t Walk = 0;
};

TTabsKept TabsKept(const QTextDocument& Doc) {
    TTabsKept K;
    for (QTextBlock B = Doc.begin(); B.isValid(); B = B.next()) {
        const bool Stops = !B.blockFormat().tabPositions().isEmpty();
        size_t Tabs = 0;
        for (auto F = B.begin(); !F.atEnd(); ++F) {
            bool InText = false;
            for (QChar C : F.fragment().text()) {
                if (C == u'\t') {
                    if (Stops) K.Walk += Tabs;
                    ++Tabs;
                    InText = false;
                } else if (!InText) {
                    if (Stops) K.Walk += Tabs;
                    InText = true;
                }
            }
        }
        K.Tabs += Tabs;
        if (Stops && Tabs > 0) ++K.WithStops;
    }
    return K;
}

std::string Repeated(const std::string& Unit, int Count) {
    std::string S;
    for (int I = 0; I < Count; ++I) S += Unit;
    return S;
}

TEST(RtfBounds, TabsAtTheirOwnStopsLeaveTheLayoutABoundedWalk) {
    struct TCase {
        const char* Name;
        std::string Rtf;
        size_t Tabs;
        size_t WithStops;  // paragraphs left with their stops and a tab
    };
    const std::string Stops = "\\tx100\\tx200\\tx300 ";
    const std::string Row = "\\trowd\\cellx1000\\cellx2000 ";
    const TCase Cases[] = {
        {"a line of tabs", "{\\rtf1" + Stops + Repeated("\\tab ", 20000) + "}", 20000, 0},
        {"words between tabs, changing format",
         "{\\rtf1" + Stops + Repeated("\\b a\\tab\\b0 b\\tab ", 10000) + "}", 20000, 0},
        {"then an ordinary paragraph keeps its stops",
         "{\\rtf1" + Stops + Repeated("\\tab ", 20000) + "\\par a\\tab b\\tab c}", 20002, 1},
        // Each paragraph is well within the limit, together they are not: the later ones do
        // without their stops.
        {"many paragraphs of tabs",
         "{\\rtf1" + Stops + Repeated(Repeated("\\tab x", 200) + "\\par ", 200) + "}", 40000,
         TTabWalk::KLimit / (200 * 200)},
        {"cells past the widest table",
         "{\\rtf1" + Row + "\\pard\\intbl" + Stops + Repeated("x\\cell ", 20000) + "\\row}",
         20000 - 64, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto Doc = ReadRtf(C.Rtf);
        const TTabsKept K = TabsKept(*Doc);
        EXPECT_EQ(K.Tabs, C.Tabs);  // none is lost
        EXPECT_LE(K.Walk, TTabWalk::KLimit);
        EXPECT_EQ(K.WithStops, C.WithStops);
        EXPECT_FALSE(Paragraphs(*Doc).contains(KNote));
    }
}

TEST(RtfBounds, PlainTextLongLinesGetBreakOpportunities) {
    QTextDocument Doc;
    const std::string Line(100000, 'x');
    LoadPlainTextDocument(Doc, Line + "\nshort line");
    EXPECT_EQ(WithoutBreakOpportunities(Doc.toPlainText()).toStdString(), Line + "\nshort line");
    EXPECT_EQ(Doc.toPlainText().count(QChar(0x200B)), 99);
}

}  // namespace
