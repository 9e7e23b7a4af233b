// Pages far larger or deeper than any club page read whole and right: the time is the
// benchmark's business, here only that they complete with the right count.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "codes/PageBlocks.h"
#include "codes/PageCodes.h"

namespace {

std::string Repeated(const std::string& Text, size_t Times) {
    std::string Out;
    Out.reserve(Text.size() * Times);
    for (size_t I = 0; I < Times; ++I) Out += Text;
    return Out;
}

std::string Row(size_t I) {
    char Code[32];
    std::snprintf(Code, sizeof Code, "80%06zX %04zX", I % 0x1000000, I % 0x10000);
    return "<tr><td><b>Code " + std::to_string(I) + "</b></td><td><font face=\"Courier New\">" + Code +
           "</font></td></tr>\n";
}

TEST(PageCodesBounds, AHundredThousandCodes) {
    std::string Page = "<html><body><table>\n";
    for (size_t I = 0; I < 100000; ++I) Page += Row(I);
    Page += "</table></body></html>";
    const std::vector<TCode> Codes = ReadPageCodes(Page, TCodeGrammar::PlayStation);
    ASSERT_EQ(Codes.size(), 100000u);
    EXPECT_EQ(Codes[99999].Name, "Code 99999");
    EXPECT_EQ(Codes[99999].Lines, std::vector<std::string>{"8001869F 869F"});
}

TEST(PageCodesBounds, SixtyMebibytePageWithOneHugeTextNode) {
    // 30 MiB of rows, then a 30 MiB paragraph of one line of prose, then one more code.
    std::string Page = "<html><body><table>\n";
    size_t Rows = 0;
    while (Page.size() < (30u << 20)) Page += Row(Rows++);
    Page += "</table><p>";
    const std::string Words = "the club meets on Fridays at 555 1234 since 1997 ";
    while (Page.size() < (60u << 20)) Page += Words;
    Page += "</p><p>Last: 80000000 0001</p></body></html>";
    const std::vector<TCode> Codes = ReadPageCodes(Page, TCodeGrammar::Nintendo64);
    ASSERT_EQ(Codes.size(), Rows + 1);
    EXPECT_EQ(Codes.back(), (TCode{"Last", {"80000000 0001"}}));
}

TEST(PageCodesBounds, DeepNestingReadsWithoutACrash) {
    for (const std::string Open : {"<div>", "<b>", "<table><tr><td>", "<ul><li>", "<pre>", "<dl><dd>", "<p><i>"}) {
        std::string Page;
        for (int I = 0; I < 100000; ++I) Page += Open;
        Page += "Lives: 80000000 0001";
        const std::vector<TCode> Codes = ReadPageCodes(Page, TCodeGrammar::Nintendo64);
        EXPECT_LE(Codes.size(), 1u) << Open;
    }
}

}  // namespace

namespace {

// Shapes that once held the parser for minutes at a few hundred kilobytes (every end tag looked
// up through every element open, every attribute against every earlier one), small here: the
// codes around them read as a browser shows them.
TEST(PageCodesBounds, AdversarialMarkupReadsTheCodesAroundIt) {
    const TCode Lives{"Lives", {"80000000 0001"}};
    const TCode Ammo{"Ammo", {"80000002 0002"}};
    const std::string Before = "<p>Lives: 80000000 0001</p>";
    const std::string After = "<p>Ammo: 80000002 0002</p>";
    std::string Attributes;
    for (int I = 0; I < 5000; ++I) Attributes += " a" + std::to_string(I) + "='>'";
    const struct {
        const char* Shape;
        std::string Page;
        std::vector<TCode> Codes;
    } Cases[] = {
        {"misplaced end tags", Before + Repeated("<b>", 3000) + Repeated("</i>", 3000) + After, {Lives, Ammo}},
        {"end tags a deep element keeps", Before + "<b>" + Repeated("<div>", 3000) + Repeated("</b>", 3000) + After,
         {Lives, Ammo}},
        {"misplaced body tags", Before + Repeated("<div>", 3000) + Repeated("<body>", 3000) + After, {Lives, Ammo}},
        {"attributes", Before + "<p" + Attributes + ">Ammo: 80000002 0002</p>", {Lives, Ammo}},
        {"repeated attributes", "<p" + Repeated(" a", 5000) + ">Lives: 80000000 0001</p>" + After, {Lives, Ammo}},
        {"deep blocks", Before + Repeated("<div>", 3000) + After, {Lives, Ammo}},
        {"deep inline name and code", Repeated("<font>", 3000) + "Lives: <b>80000000</b> 0001", {Lives}},
        {"deep tables", Before + Repeated("<table><tr><td>", 1000) + "<table><tr><td>Ammo</td><td>80000002 0002</td></tr></table>",
         {Lives, Ammo}},
        {"deep lists", Before + Repeated("<ul><li>", 2000) + "<li>Ammo: 80000002 0002", {Lives, Ammo}},
        {"paragraphs", Before + Repeated("<p>", 5000) + After, {Lives, Ammo}},
        {"tags never ended", Before + After + Repeated("<b", 5000), {Lives, Ammo}},
        {"a long comment", Before + "<!--" + Repeated("- -- <p>Ammo: 80000004 0004</p>", 2000) + "-->" + After, {Lives, Ammo}},
        {"a script of markup", Before + "<script>" + Repeated("if (a<b c d e f g h i j k l m n o p q r s t u v w x y z zz='", 50) +
                                   "</script>" + After,
         {Lives, Ammo}},
    };
    for (const auto& Case : Cases) EXPECT_EQ(ReadPageCodes(Case.Page, TCodeGrammar::Nintendo64), Case.Codes) << Case.Shape;
}

struct TStopAtFirstBlock : TBlockReader {
    std::atomic<bool> Stop{false};
    size_t Blocks = 0;
    void Read(const TBlock&) override {
        ++Blocks;
        Stop = true;
    }
};

// The flag is looked at while the page is read, not only between pages: a read stops within a
// few kilobytes of where the flag was set, whatever the page holds there.
TEST(PageCodesBounds, AStopFlagEndsTheReadOfAHugePageEarly) {
    for (const std::string& Rest : {Repeated("<p>Lives: 80000000 0001</p>", 200000), "<i>" + Repeated("</i>", 2000000),
                                   "<!--" + Repeated("x", 8000000)}) {
        TStopAtFirstBlock Reader;
        const std::string Page = "<p>First</p>" + Rest;
        EXPECT_THROW(ReadPageBlocks(Page, Reader, &Reader.Stop), EReadStopped);
        // At most the blocks of what the parser had read ahead (a few kilobytes) of 200,001.
        EXPECT_LT(Reader.Blocks, 1000u);
    }
    std::atomic<bool> Stopped{true};
    EXPECT_THROW(ReadPageCodes("<p>Lives: 80000000 0001</p>", TCodeGrammar::Nintendo64, &Stopped), EReadStopped);
    std::atomic<bool> Running{false};
    EXPECT_EQ(ReadPageCodes("<p>Lives: 80000000 0001</p>", TCodeGrammar::Nintendo64, &Running).size(), 1u);
}

}  // namespace
