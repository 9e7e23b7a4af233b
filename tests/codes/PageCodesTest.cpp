// The codes read from pages: each fixture page gives exactly its codes, whatever its shape and
// encoding, and text that is not a whole code line never becomes one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/CodeGrammar.h"
#include "codes/CodesFixture.h"
#include "codes/PageCodes.h"

namespace {

using namespace std::string_literals;

TEST(PageCodes, EachFixturePageGivesExactlyItsCodes) {
    for (const TCodePageFixture& Page : CodePageFixtures()) {
        const std::string Bytes = ReadFileBytes(std::string(KV_TEST_DATA) + "/codes/" + Page.File);
        const std::vector<TCode> Read = ReadPageCodes(Bytes, Page.Grammar);
        EXPECT_EQ(Describe(Read), Describe(Page.Codes)) << Page.File;
    }
}

TEST(PageCodes, CodeLinesOfEachGrammar) {
    using G = TCodeGrammar;
    const struct {
        const char* Text;
        G Grammar;
        const char* Line;  // nullptr: no code line
    } Cases[] = {
        {"80177bf5 585b", G::Nintendo64, "80177BF5 585B"},
        {"  80177BF5\t\t585B ", G::PlayStation, "80177BF5 585B"},
        {"80177BF5\xC2\xA0" "585B", G::Saturn, "80177BF5 585B"},
        {"80177bf5585b", G::Nintendo64, "80177BF5 585B"},
        {"80177BF5 585", G::Nintendo64, nullptr},
        {"80177BF5 585B0", G::Nintendo64, nullptr},
        {"80177BF5 585B x", G::Nintendo64, nullptr},
        {"80177BG5 585B", G::Nintendo64, nullptr},
        {"80177BF5", G::Nintendo64, nullptr},
        {"80177BF5 585B 80177BF6 0001", G::Nintendo64, nullptr},  // two lines, not one
        {"010563c1", G::GameBoy, "010563C1"},
        {"00a-17b-e6e", G::GameBoy, "00A-17B-E6E"},
        {"093-06A", G::GameBoy, "093-06A"},
        {"093-06A-", G::GameBoy, nullptr},
        {"0930-6A", G::GameBoy, nullptr},
        {"80177BF5 585B", G::GameBoy, nullptr},
        {"010563C1", G::PlayStation, nullptr},
        {"", G::GameBoy, nullptr},
        {"+10563C1", G::GameBoy, nullptr},
    };
    for (const auto& Case : Cases) {
        const auto Line = CodeLine(Case.Text, Case.Grammar);
        if (Case.Line) {
            EXPECT_EQ(Line.value_or("(none)"), Case.Line) << Case.Text;
        } else {
            EXPECT_FALSE(Line) << Case.Text << " read as " << *Line;
        }
    }
    const auto Two = CodeLines("80177BF5 585B 80177bf6000a", TCodeGrammar::Nintendo64);
    ASSERT_TRUE(Two);
    EXPECT_EQ(*Two, (std::vector<std::string>{"80177BF5 585B", "80177BF6 000A"}));
}

TEST(PageCodes, AZeroByteDoesNotEndThePage) {
    const std::string Page = "<p>Lives: 80000000 0001</p>\0<p>Ammo: 80000002 0001</p>"s;
    const std::vector<TCode> Codes = ReadPageCodes(Page, TCodeGrammar::Nintendo64);
    EXPECT_EQ(Describe(Codes), "[Lives] <80000000 0001>\n[Ammo] <80000002 0001>\n");
}

TEST(PageCodes, UndecodableBytesAndOddMarkupLoseNothingAround) {
    using G = TCodeGrammar;
    const struct {
        std::string Page;
        G Grammar;
        const char* Codes;
    } Cases[] = {
        // Windows-1252's unassigned bytes, and a page cut inside a tag.
        {"<p>A\x81\x8D: 80000000 0001</p><p>B: 80000002 0002</p><p", G::Nintendo64,
         "[A\xEF\xBF\xBD\xEF\xBF\xBD] <80000000 0001>\n[B] <80000002 0002>\n"},
        // UTF-16 big-endian, and a lone surrogate in little-endian.
        {"\xFE\xFF\0<\0p\0>\0A\0:\0 \0" "0\0" "1\0" "0\0" "2\0" "0\0" "3\0" "0\0" "4"s,
         G::GameBoy, "[A] <01020304>\n"},
        {"\xFF\xFE<\0p\0>\0A\0\x00\xD8:\0 \0" "0\0" "1\0" "0\0" "2\0" "0\0" "3\0" "0\0" "4\0"s,
         G::GameBoy, "[A\xEF\xBF\xBD] <01020304>\n"},
        // UTF-8 with its byte order mark, a script and a comment that hold code-like text.
        {"\xEF\xBB\xBF<script>x = 'Lives: 80000000 0001'</script><!-- Ammo: 80000002 0002 -->"
         "<p>\xC3\xA9: 80000004 0004</p>",
         G::Nintendo64, "[\xC3\xA9] <80000004 0004>\n"},
        // Blocks inside a cell only break its lines; a table inside a list item.
        {"<table><tr><td><p>Lives</p></td><td><div>80000000 0001</div><div>80000002 0001</div></td></tr>"
         "</table>",
         G::Nintendo64, "[Lives] <80000000 0001> <80000002 0001>\n"},
        {"<ul><li>Lives - <b>80000000</b> 0001</li></ul>", G::Nintendo64,
         "[Lives] <80000000 0001>\n"},
    };
    for (const auto& Case : Cases) EXPECT_EQ(Describe(ReadPageCodes(Case.Page, Case.Grammar)), Case.Codes);
}

// Numeric references as a browser shows them: what it shows as U+FFFD splits a code line, a
// reference without digits is text, and Windows-1252's references are its characters.
TEST(PageCodes, CharacterReferencesReadAsABrowserShowsThem) {
    const struct {
        const char* Page;
        const char* Codes;
    } Cases[] = {
        {"<p>Lives: 80000002&#0; 0002</p>", ""},
        {"<p>Lives: 80000002&#xD800; 0002</p>", ""},
        {"<p>Lives: 80000002&#x110000; 0002</p>", ""},
        {"<p>Lives: 80000002&#99999999999999999999; 0002</p>", ""},
        {"<p>Lives: 8000000&#50; 0002</p>", "[Lives] <80000002 0002>\n"},
        {"<p>Lives&#;&#x: 80000002 0002</p>", "[Lives&#;&#x] <80000002 0002>\n"},
        {"<p>Lives &#150; P1&#146;s: 80000002 0002</p>", "[Lives \u2013 P1\u2019s] <80000002 0002>\n"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(Describe(ReadPageCodes(Case.Page, TCodeGrammar::Nintendo64)), Case.Codes) << Case.Page;
}

// Every element that ends a block or a line, by name, and names one letter or one length away
// from them, which are inline: "Lives: 8000" and "0000 0001" make one code line only across an
// inline one (a name before a block of code lines would name it, so the code itself is split).
TEST(PageCodes, ElementsThatEndBlocksAreKnownByNameAndNearNamesAreInline) {
    const std::vector<std::string> Ending = {
        "table", "thead", "tbody", "tfoot", "caption", "tr", "td", "th", "pre", "xmp", "listing", "p",
        "li", "dt", "dd", "div", "center", "h1", "h2", "h3", "h4", "h5", "h6", "hr", "ul", "ol", "dl",
        "dir", "menu", "blockquote", "address", "title", "form", "section", "article", "header", "footer",
        "nav", "main", "aside", "fieldset", "option", "noscript"};
    const std::vector<std::string> Inline = {"b", "tt", "font", "a", "span", "h0", "h7", "hx", "tx", "lo",
                                             "dx", "ux", "px", "pres", "divs", "tables", "centre", "listings",
                                             "blockquotes", "fieldsets", "captions", "mains"};
    const auto CodesAcross = [](const std::string& Name) {
        const std::string Page = "<div>Lives: 8000<" + Name + ">0000 0001</" + Name + "></div>";
        return ReadPageCodes(Page, TCodeGrammar::Nintendo64).size();
    };
    for (const std::string& Name : Ending) EXPECT_EQ(CodesAcross(Name), 0u) << Name;
    for (const std::string& Name : Inline) EXPECT_EQ(CodesAcross(Name), 1u) << Name;
    EXPECT_EQ(CodesAcross("br"), 0u);
    // A line break keeps the block: the name line and the code line after it make one code.
    EXPECT_EQ(ReadPageCodes("<div>Lives:<br>80000000 0001</div>", TCodeGrammar::Nintendo64).size(), 1u);
}

}  // namespace
