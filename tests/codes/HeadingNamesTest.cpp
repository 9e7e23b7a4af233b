// A name standing alone before a block of code lines names them: a heading, a line of its own, a
// term, a caption, a row of its own; the code lines may be a paragraph, a <pre>, a <div>, list
// items or table rows. Blocks that only hold code lines, of the kind that took the name, go on
// with that code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/CodesFixture.h"
#include "codes/PageCodes.h"

namespace {

std::string Read(const std::string& Page) {
    return Describe(ReadPageCodes(Page, TCodeGrammar::Nintendo64));
}

TEST(HeadingNames, ANameBeforeABlockOfCodeLinesNamesThem) {
    const struct {
        const char* Page;
        const char* Codes;
    } Cases[] = {
        {"<h3>Master Code</h3><p><tt>F1B07360 4FD8</tt></p>", "[Master Code] <F1B07360 4FD8>\n"},
        {"<h1>Lives</h1><pre>\n80000000 0001\n80000002 0001\n</pre>",
         "[Lives] <80000000 0001> <80000002 0001>\n"},
        {"<h6>Lives:</h6><div>80000000 0001<br>80000002 0001</div>",
         "[Lives] <80000000 0001> <80000002 0001>\n"},
        {"<p><b>Lives</b></p><p>80000000 0001</p>", "[Lives] <80000000 0001>\n"},
        {"<b>Lives</b><p>80000000 0001</p>", "[Lives] <80000000 0001>\n"},
        {"<p>Intro.<br><strong>Lives</strong></p><p>80000000 0001</p>", "[Lives] <80000000 0001>\n"},
        {"<dl><dt>Lives</dt></dl><p>80000000 0001</p>", "[Lives] <80000000 0001>\n"},
        {"<h4>Lives</h4><ul><li>80000000 0001</li><li>80000002 0001</li></ul>",
         "[Lives] <80000000 0001> <80000002 0001>\n"},
        {"<table><caption>Lives</caption><tr><td>80000000 0001</td></tr><tr><td>80000002 0001</td></tr>"
         "</table>",
         "[Lives] <80000000 0001> <80000002 0001>\n"},
        {"<table><tr><th>Lives</th></tr><tr><td>80000000 0001</td></tr></table>",
         "[Lives] <80000000 0001>\n"},
        // Paragraphs of code lines go on with the heading's code, up to a block of another kind
        // or one that holds more than code lines.
        {"<h3>Lives</h3><p>80000000 0001</p><p>80000002 0001</p><div>80000004 0001</div>",
         "[Lives] <80000000 0001> <80000002 0001>\n"},
        {"<h3>Lives</h3><p>80000000 0001</p><p>Ammo</p><p>80000002 0001</p>",
         "[Lives] <80000000 0001>\n[Ammo] <80000002 0001>\n"},
        // A block's own name comes first; a code's lines never go on into the next block
        // without a heading.
        {"<h3>Section</h3><p>Lives<br>80000000 0001</p>", "[Lives] <80000000 0001>\n"},
        {"<p>Lives<br>80000000 0001</p><p>80000002 0001</p>", "[Lives] <80000000 0001>\n"},
        {"<p>Lives: 80000000 0001</p><p>80000002 0001</p>", "[Lives] <80000000 0001>\n"},
        // Notes are never names, and do not hide the name before them.
        {"<h3>NOTE: use with care</h3><p>80000000 0001</p>", ""},
        {"<h3>Lives</h3><p>Note: first level only</p><p>80000000 0001</p>", "[Lives] <80000000 0001>\n"},
        // The name is the next block's only: a block between takes it.
        {"<h3>Lives</h3><p>Some text.</p><p>80000000 0001</p>", "[Some text.] <80000000 0001>\n"},
        {"<h3>Lives</h3><table><tr><td>Ammo</td><td>80000000 0001</td></tr></table><p>80000002 0001</p>",
         "[Ammo] <80000000 0001>\n"},
        // A code line is no name, and a blank group end in a <pre> ends the name.
        {"<h3>80000000 0001</h3><p>80000002 0001</p>", ""},
        {"<pre>Lives\n\n</pre><p>80000000 0001</p>", ""},
    };
    for (const auto& Case : Cases) EXPECT_EQ(Read(Case.Page), Case.Codes) << Case.Page;
}

}  // namespace
