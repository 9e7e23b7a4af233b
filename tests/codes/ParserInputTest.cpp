// What the HTML parser is handed: the page itself when nothing needs changing, references made
// what a browser shows, and a tag's attributes past the kept ones blanked up to the tag's end
// exactly where the parser finds it.
#include <gtest/gtest.h>

#include <string>

#include "codes/ParserInput.h"

namespace {

std::string Attributes(size_t Count) {
    std::string Out;
    for (size_t I = 0; I < Count; ++I) Out += " a" + std::to_string(I);
    return Out;
}

std::string Blanked(std::string_view Tail) {
    return std::string(Tail.size(), ' ');
}

TEST(ParserInput, APageWithNothingToChangeIsHandedAsItIs) {
    const std::string Page = "<p class=x>Lives &amp; ammo &#65;&#x42;: 80000000 0001</p></P></p >" +
                             std::string("<td") + Attributes(KeptAttributes) + ">";
    std::string Storage;
    const std::string_view Input = ParserInput(Page, Storage);
    EXPECT_EQ(Input.data(), Page.data());
    EXPECT_EQ(Input.size(), Page.size());
}

TEST(ParserInput, ReferencesAndLongAttributeListsAsTheParserMustSeeThem) {
    const std::string Kept = "<p" + Attributes(KeptAttributes);
    const struct {
        std::string Page, Input;
    } Cases[] = {
        {"a&#0;b&#x0;c&#0000;", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD"},
        {"&#xD800;&#xdfff;&#x110000;&#99999999999999999999;",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Without ';' the reference ends at the first byte that is no digit.
        {"&#0 x&#xD800y", "\xEF\xBF\xBD x\xEF\xBF\xBDy"},
        {"&#150;&#x80;&#x9F;&#x81;", "\xE2\x80\x93\xE2\x82\xAC\xC5\xB8&#x81;"},
        {"&#;&#x;&#a", "&amp;#;&amp;#x;&amp;#a"},
        {"&#x10FFFF;&#xD7FF;&#65;", "&#x10FFFF;&#xD7FF;&#65;"},
        // Inside a tag, a comment, a script or a style, nothing is text.
        {"<a href='&#0;'><!-- &#0; --><script>x='&#0;<p a b>'</script>&#0;",
         "<a href='&#0;'><!-- &#0; --><script>x='&#0;<p a b>'</script>\xEF\xBF\xBD"},
        {"<STYLE>&#0;</stylex>&#0;</Style >&#0;", "<STYLE>&#0;</stylex>&#0;</Style >\xEF\xBF\xBD"},
        // Past the kept attributes, up to the tag's end: '>' in quotes is no end, "/>" is.
        {Kept + " b c='>' d>&#0;", Kept + Blanked(" b c='>' d") + ">\xEF\xBF\xBD"},
        {Kept + " b=\"x>y\"/>z", Kept + Blanked(" b=\"x>y\"") + "/>z"},
        {Kept + " b=x/>z", Kept + Blanked(" b=x/") + ">z"},
        // Bogus bytes are no attribute; a name of over 100 letters is read as two.
        {"<p" + Attributes(KeptAttributes - 1) + " -9 $$ " + std::string(150, 'n') + ">",
         "<p" + Attributes(KeptAttributes - 1) + " -9 $$ " + std::string(100, 'n') +
             std::string(50, ' ') + ">"},
        // End tags of elements not opened before them go; "p" opens by itself.
        {"</i><b></i></B ></I\t></p></x y><i></i>", "<b></B ></p></x y><i></i>"},
        // A quote left open runs to the page's end, as the parser reads it.
        {Kept + " b='x> <p>c", Kept + Blanked(" b='x> <p>c")},
    };
    for (const auto& Case : Cases) {
        std::string Storage;
        EXPECT_EQ(ParserInput(Case.Page, Storage), Case.Input) << Case.Page;
    }
}

}  // namespace
