#include <gtest/gtest.h>

#include "app/documents/HtmlToText.h"
#include "core/Streams.h"

namespace {
std::string Filtered(std::string Text) {
    HtmlToText(Text);
    return Text;
}

std::vector<std::string> PageLines(const std::vector<std::string>& Lines) {
    TStringList Page;
    for (const auto& L : Lines) Page.Add(L);
    return CodePageLines(Page);
}
}  // namespace

TEST(HtmlToText, TagsAndStrayClosers) {
    const struct {
        const char* In;
        const char* Out;
    } Cases[] = {
        {"a<b>c</b>d", "a c d"},             // one space per tag, before what follows
        {"<a<b>>x", " x"},                   // only the outermost ">" leaves a space
        {"1 > 0 <i>x</i> y", "1 ><i></i>"},  // after a stray ">" only tags are copied
        {"plain text", "plain text"},
        {"&amp; &lt;b&gt; &#65;", "&amp; &lt;b&gt; &#65;"},  // references stay as they are
        {"", ""},
        {"<unclosed tag", ""},
    };
    for (const auto& C : Cases) EXPECT_EQ(Filtered(C.In), C.Out) << C.In;
}

TEST(HtmlToText, LineBreakBeforeNote) {
    const struct {
        const char* In;
        const char* Out;
    } Cases[] = {
        {"text NOTE: abc", "text \rNOTE: abc"},
        {"a note here", "a \rnote here"},
        {"a NoTe here", "a \rNoTe here"},
        {"NOTE: first", "\rNOTE: first"},  // at the very start
        {"[NOTE] abc", "[NOTE] abc"},      // right after "["
        {"<p NOTE=1>x", " x"},             // inside a tag
        {"x NOTE.", "x NOTE."},            // one character after it: too few
        {"x NOTE..", "x \rNOTE.."},        // two: enough
        {"<b>NOTE</b>: mind", " \rNOTE : mind"},
        {"NOTES NOTE", "\rNOTES NOTE"},  // the last one has nothing after it
    };
    for (const auto& C : Cases) EXPECT_EQ(Filtered(C.In), C.Out) << C.In;
}

TEST(CodePageLines, LinesOfAPage) {
    EXPECT_EQ(PageLines({"<html>", "Codes", "</html>"}),
              (std::vector<std::string>{" ", "Codes", " "}));
    // A tag spanning two lines joins them.
    EXPECT_EQ(PageLines({"<a", "href=x>b"}), (std::vector<std::string>{" b"}));
    // A NOTE line gets its own line; the text before it stays on the line before.
    EXPECT_EQ(PageLines({"Infinite lives NOTE: use on stage 2"}),
              (std::vector<std::string>{"Infinite lives ", "NOTE: use on stage 2"}));
    // Text after the last line end is not shown: an unclosed tag swallows the rest.
    EXPECT_EQ(PageLines({"kept", "x <a", "lost"}), (std::vector<std::string>{"kept"}));
    EXPECT_TRUE(PageLines({}).empty());
}

TEST(CodePageTextOf, TheBytesShowAsTheLinesWouldJoined) {
    const std::string Pages[] = {
        "",
        "<p>one line without an ending",
        "a\r\nb\rc\nd\r\n",
        "\r\n\r\n",
        "<b>open tag\r\nnever closed",
        "stray > closer\r\nNOTE: here\r\n[NOTE] kept\r\n",
        "<html>\n<b>Racer</b> codes\nNOTE: master first\n</html>\n",
    };
    for (const std::string& Bytes : Pages) {
        TStringList Page;
        Page.SetText(Bytes);
        const std::vector<std::string> Lines = CodePageLines(Page);
        std::string Joined;
        for (size_t I = 0; I < Lines.size(); ++I) Joined += (I > 0 ? "\n" : "") + Lines[I];
        EXPECT_EQ(CodePageText(Page), Joined) << Bytes;
        EXPECT_EQ(CodePageTextOf(Bytes), Joined) << Bytes;
    }
}

// Where a string list's text ends at a zero byte, a page goes on: the byte is a character.
TEST(CodePageTextOf, AZeroByteIsACharacter) {
    using namespace std::string_literals;
    EXPECT_EQ(CodePageTextOf("before\r\n<b>\0</b>after\r\nlast\r\n"s), "before\n \0 after\nlast"s);
}
