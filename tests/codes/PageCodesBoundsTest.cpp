// Pages far larger or deeper than any club page read whole and right: the time is the
// benchmark's business, here only that they complete with the right count.
#include <gtest/gtest.h>

#include <string>

#include "codes/PageCodes.h"

namespace {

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
