// A maker's check of a page: the lines that look like a code and are not read, each with why,
// and the names used twice; prose, years and phone numbers are never reported.
#include <gtest/gtest.h>

#include <filesystem>

#include "codes/CodesFixture.h"
#include "codes/PageCheck.h"

namespace {

using enum TCodeGrammar;

// WhyNoCodeLine joins several reasons with "; ", as the "8O1A2B3C 001" case shows, and returns an
// empty string both for real codes and for number-like prose such as years, dates and phone
// numbers.
TEST(PageCheck, SaysWhyALineThatLooksLikeACodeIsNone) {
    const struct {
        const char* Line;
        TCodeGrammar Grammar;
        const char* Why;  // empty: nothing to report
    } Cases[] = {
        {"8012345 0063", Nintendo64, "the address has 7 digits, not 8"},
        {"Max money: 801234567 0063", Nintendo64, "the address has 9 digits, not 8"},
        {"80123456 063", PlayStation, "the value has 3 digits, not 4"},
        {"8O1A2B3C 0001", Nintendo64, "a stray 'O' in the address"},
        {"Jump: 801A2B3C 00l1", Saturn, "a stray 'l' in the value"},
        {"Moon jump - 8O1A2B3C 0001", Nintendo64, "a stray 'O' in the address"},
        {"Moon jump \xE2\x80\x93 8012345 0001", Saturn, "the address has 7 digits, not 8"},
        {": 8012345 0063", Nintendo64, "the address has 7 digits, not 8"},
        {"Moon jump - 00A-17B-E6", GameBoy, "the Game Genie code's part 3 has 2 digits, not 3"},
        {"8O1A2B3C 001", Nintendo64, "a stray 'O' in the address; the value has 3 digits, not 4"},
        {"801A2B3C00011", Nintendo64, "the code has 13 digits, not 12"},
        {"01FF4AC", GameBoy, "the GameShark code has 7 digits, not 8"},
        {"01FF4ACG", GameBoy, "a stray 'G' in the GameShark code"},
        {"00A-17B-E6", GameBoy, "the Game Genie code's part 3 has 2 digits, not 3"},
        {"00A-1O7", GameBoy, "a stray 'O' in the Game Genie code's part 2"},
        // Codes, and what looks like none.
        {"80160DAF B728", Nintendo64, ""},
        {"Infinite lives: 80160DAF B728", Nintendo64, ""},
        {"00A-17B-E6E", GameBoy, ""},
        {"Infinite lives", Nintendo64, ""},
        {"Facade 12", Nintendo64, ""},
        {"1999 2004", PlayStation, ""},
        {"0800 555 1234", Nintendo64, ""},
        {"555-0123", GameBoy, ""},
        {"2004-12-05", GameBoy, ""},
        {"5550123", GameBoy, ""},
        {"01214960000", Nintendo64, ""},
        {"12345678 points", Nintendo64, ""},
        {"NOTE: 8012345 0063", Nintendo64, ""},
        {"Moon jump - 80160DAF B728", Nintendo64, ""},
    };
    // Streaming the line names the failing case in the test output.
    for (const auto& Case : Cases)
        EXPECT_EQ(WhyNoCodeLine(Case.Line, Case.Grammar), Case.Why) << Case.Line;
}

TEST(PageCheck, ReportsEachLineNotReadAndEachNameUsedTwice) {
    const TPageCheck Check = CheckPageCodes(
        ReadFileBytes(KV_SOURCE_DIR "/tests/data/codes/check-n64.htm"), Nintendo64);
    // Both codes named "Infinite lives" are kept: a duplicate name is reported, not dropped.
    EXPECT_EQ(Check.Codes, (std::vector<TCode>{{"Infinite lives", {"80160DAF B728"}},
                                               {"Infinite lives", {"8005D2A2 380B"}}}));
    // NotRead follows page order; the third entry is a valid code line left unread only because no
    // name stands before it.
    EXPECT_EQ(Check.NotRead,
              (std::vector<TNotRead>{{"8012345 0063", "the address has 7 digits, not 8"},
                                     {"8O1A2B3C 0001", "a stray 'O' in the address"},
                                     {"800F1E2D 0001", "a code with no name before it"}}));
    // A name used twice is listed once.
    EXPECT_EQ(Check.Twice, std::vector<std::string>{"Infinite lives"});
    EXPECT_FALSE(Check.Clean());
}

// Code lines the reader takes in no code, in each shape it reads: a row, a term, a definition,
// loose lines; the first line of a name's group stays read.
TEST(PageCheck, NamesTheCodeLinesNoNameTakes) {
    // In order: the empty cell leaves its row's code unnamed, a term that is a code line cannot
    // name itself, "NOTE" never names so its definition stays unnamed, and the blank line in the
    // <pre> ends a group, leaving 80000004 0004 nameless while "Lives" takes the two lines after
    // it.
    const TPageCheck Check = CheckPageCodes(
        "<table><tr><td></td><td>80000001 0001</td></tr></table>"
        "<dl><dt>80000002 0002</dt><dd>Text</dd><dt>NOTE</dt><dd>80000003 0003</dd></dl>"
        "<pre>80000004 0004\n\nLives\n80000005 0005\n80000006 0006</pre>",
        Nintendo64);
    // Only the <pre>'s named group becomes a code.
    EXPECT_EQ(Check.Codes, (std::vector<TCode>{{"Lives", {"80000005 0005", "80000006 0006"}}}));
    std::vector<std::string> Unnamed;
    for (const TNotRead& Line : Check.NotRead) {
        EXPECT_EQ(Line.Why, "a code with no name before it");
        Unnamed.push_back(Line.Line);
    }
    // Every unread line carries the no-name reason, in page order.
    EXPECT_EQ(Unnamed, (std::vector<std::string>{"80000001 0001", "80000002 0002",
                                                 "80000003 0003", "80000004 0004"}));
    EXPECT_TRUE(Check.Twice.empty());
}

// The bundled site's pages, and every fixture page read without fault, report nothing.
TEST(PageCheck, PagesWrittenRightReportNothing) {
    // Each folder's pages are checked with its console's grammar.
    const std::pair<const char*, TCodeGrammar> Folders[] = {
        {"gb", GameBoy}, {"n64", Nintendo64}, {"psx", PlayStation}, {"sat", Saturn}};
    size_t Pages = 0;
    for (const auto& [Folder, Grammar] : Folders)
        for (const auto& Entry : std::filesystem::directory_iterator(
                 std::string(KV_SOURCE_DIR "/sample-site/club/") + Folder)) {
            if (Entry.path().extension() != ".htm") continue;
            const TPageCheck Check = CheckPageCodes(ReadFileBytes(Entry.path()), Grammar);
            EXPECT_TRUE(Check.Clean()) << Entry.path();
            ++Pages;
        }
    // The count makes the test fail when few or no pages were found, instead of passing with
    // nothing checked.
    EXPECT_GT(Pages, 100u);
    // The grammar comes from the file name: "psx" in it selects PlayStation, and any other name
    // selects Nintendo64.
    for (const char* Page : {"prose.htm", "items-n64.htm", "pre-psx.htm", "paragraphs-n64.htm"}) {
        const TPageCheck Check = CheckPageCodes(
            ReadFileBytes(std::string(KV_SOURCE_DIR "/tests/data/codes/") + Page),
            std::string(Page).find("psx") != std::string::npos ? PlayStation : Nintendo64);
        // gtest evaluates the streamed message only when the expectation fails, so front() is
        // reached only when NotRead has an entry.
        EXPECT_TRUE(Check.NotRead.empty()) << Page << ": " << Check.NotRead.front().Line;
        EXPECT_TRUE(Check.Twice.empty()) << Page;
    }
}

}  // namespace
