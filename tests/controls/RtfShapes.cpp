/*
 * Builds Rich Text Format documents of about a requested size, each made by repeating one unit
 * between a fixed head and tail, so every unit stays complete and balanced. Each shape stresses
 * one area: runs, tables, long lines, nesting, skipped destinations, binary data, escapes, tables
 * of fonts or colours, tab stops, fields or lists. RtfShapes is the name-to-generator registry,
 * and RtfShape looks a generator up by name, returning an empty string for an unknown name.
 * RtfBulletin instead builds mixed, ordinary-looking text.
 */
#include "controls/RtfShapes.h"

#include <cstring>

namespace {

// Units are appended while head, units and tail together are shorter than Bytes, so the result is
// at least Bytes long and less than Bytes plus one unit. When the head and tail alone reach Bytes,
// no unit is added. For Runs with Bytes 30, the lengths are 7, 16, 25 and 34 before the tail,
// giving 35.
std::string Repeat(const std::string& Head, const std::string& Unit, const std::string& Tail,
                   size_t Bytes) {
    std::string D = Head;
    // The reserve covers the largest size reachable before the tail, so appending never
    // reallocates.
    D.reserve(Bytes + Unit.size() + Tail.size());
    while (D.size() + Tail.size() < Bytes) D += Unit;
    return D + Tail;
}

std::string Runs(size_t Bytes) {
    return Repeat("{\\rtf1 ", "\\b a\\b0 b", "}", Bytes);
}
std::string RunsInCell(size_t Bytes) {
    return Repeat("{\\rtf1\\trowd\\cellx3000\\intbl ", "\\b a\\b0 b", "\\cell\\row}", Bytes);
}
std::string RunsInManyCells(size_t Bytes) {
    return Repeat("{\\rtf1\\trowd\\cellx1000\\cellx2000\\cellx3000 ",
                  "\\intbl \\b a\\b0 b\\i c\\i0 d\\cell \\ul e\\ul0 f\\cell g\\cell\\row ", "}",
                  Bytes);
}
std::string TableRows(size_t Bytes) {
    return Repeat("{\\rtf1 \\trowd\\cellx1000 ", "\\intbl a\\cell\\row ", "}", Bytes);
}
std::string RedefinedRows(size_t Bytes) {
    return Repeat("{\\rtf1 ", "\\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row ", "}",
                  Bytes);
}
std::string ManyCells(size_t Bytes) {
    return Repeat("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\intbl ", "x\\cell ", "\\row}", Bytes);
}
std::string LongRun(size_t Bytes) {
    return Repeat("{\\rtf1 ", "aaaaaaaaaaaaaaaa", "}", Bytes);
}
std::string LongRunInCell(size_t Bytes) {
    return Repeat("{\\rtf1\\trowd\\cellx1000\\intbl ", "aaaaaaaaaaaaaaaa", "\\cell\\row}", Bytes);
}
std::string LongRunSmallType(size_t Bytes) {
    return Repeat("{\\rtf1\\fs2 ", "aaaaaaaaaaaaaaaa", "}", Bytes);
}
std::string LongRunLargeType(size_t Bytes) {
    return Repeat("{\\rtf1\\fs200 ", "aaaaaaaaaaaaaaaa", "}", Bytes);
}
std::string Words(size_t Bytes) {
    return Repeat("{\\rtf1 ", "word ", "}", Bytes);
}
std::string Paragraphs(size_t Bytes) {
    return Repeat("{\\rtf1 ", "p\\par ", "}", Bytes);
}
std::string LineBreaks(size_t Bytes) {
    return Repeat("{\\rtf1 ", "\\line ", "}", Bytes);
}
std::string LineBreaksSmallType(size_t Bytes) {
    return Repeat("{\\rtf1\\fs2 ", "\\line ", "}", Bytes);
}
std::string LineBreaksLargeType(size_t Bytes) {
    return Repeat("{\\rtf1\\fs400 ", "\\line ", "}", Bytes);
}
std::string Tabs(size_t Bytes) {
    return Repeat("{\\rtf1 ", "\\tab ", "}", Bytes);
}
// The depth is half the budget, so the opening and closing braces together come to about Bytes.
// Bytes 10 gives depth 5 and 19 characters in all.
std::string DeepNesting(size_t Bytes) {
    const size_t Depth = Bytes / 2;
    return "{\\rtf1 " + std::string(Depth, '{') + "x" + std::string(Depth, '}') + "}";
}
std::string DeepNestingUnclosed(size_t Bytes) {
    // Each unit opens a bold group that is never closed, and only the document's one closing brace
    // comes at the end.
    return Repeat("{\\rtf1 ", "{\\b x", "}", Bytes);
}
std::string ManyGroups(size_t Bytes) {
    return Repeat("{\\rtf1 ", "{\\b x}{y}", "}", Bytes);
}
std::string SkippedGroups(size_t Bytes) {
    // Each unit is a \* group with an unknown word, which the reader skips. The trailing "z" is
    // the only visible text.
    return Repeat("{\\rtf1 ", "{\\*\\x y}", "z}", Bytes);
}
std::string Pictures(size_t Bytes) {
    return Repeat("{\\rtf1 ", "{\\pict\\pngblip 89504e470d0a1a0a0000000d49484452}a", "}", Bytes);
}
std::string OnePicture(size_t Bytes) {
    return Repeat("{\\rtf1 {\\pict\\pngblip ", "0123456789abcdef", "}}", Bytes);
}
std::string Binary(size_t Bytes) {
    // The payload is Bytes opening braces declared with their exact length after \bin. A reader
    // that skips \bin correctly shows only "ab", while one that parses the payload meets very deep
    // nesting.
    std::string Payload(Bytes, '{');
    return "{\\rtf1 a{\\pict\\bin" + std::to_string(Payload.size()) + " " + Payload + "}b}";
}
std::string ManyBinary(size_t Bytes) {
    // The eight bytes after "\bin8 " are braces and a backslash, which must not be read as
    // structure.
    return Repeat("{\\rtf1 ", "{\\pict\\bin8 }}}{{{\\}a", "}", Bytes);
}
std::string HexBytes(size_t Bytes) {
    return Repeat("{\\rtf1\\ansi ", "\\'e9", "}", Bytes);
}
std::string UnicodeEscapes(size_t Bytes) {
    return Repeat("{\\rtf1 ", "\\u8364?", "}", Bytes);
}
std::string FontTable(size_t Bytes) {
    std::string D = "{\\rtf1{\\fonttbl";
    // Fonts are numbered from 0 upward, one per entry, until the table comes within 16 bytes of
    // the budget.
    for (int I = 0; D.size() + 16 < Bytes; ++I) D += "{\\f" + std::to_string(I) + " F;}";
    return D + "}x}";
}
std::string ColorTable(size_t Bytes) {
    // The table holds no entry at 9999 unless the budget is very large, so \cf9999 points past its
    // end.
    return Repeat("{\\rtf1{\\colortbl", "\\red1\\green2\\blue3;", "}\\cf9999 x}", Bytes);
}
std::string FontChanges(size_t Bytes) {
    std::string D = "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}{\\f1 DejaVu Serif;}}";
    return Repeat(D, "\\f0 a\\f1 b\\fs20 c\\fs24 d", "}", Bytes);
}
std::string ColoredRuns(size_t Bytes) {
    return Repeat("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}", "\\cf1 a\\cf0 b", "}", Bytes);
}
std::string TabStops(size_t Bytes) {
    // Each paragraph sets two tab stops, which \pard then clears before the next one.
    return Repeat("{\\rtf1 ", "\\tx100\\tx200 a\\tab b\\par\\pard ", "}", Bytes);
}
std::string TabsPastStops(size_t Bytes) {
    // With only two stops defined, nearly every tab lies past the last stop.
    return Repeat("{\\rtf1\\tx100\\tx200 ", "\\tab ", "}", Bytes);
}
std::string Fields(size_t Bytes) {
    return Repeat("{\\rtf1 ", "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}", "}",
                  Bytes);
}
std::string Lists(size_t Bytes) {
    return Repeat("{\\rtf1 ", "{\\listtext\\'b7\\tab}\\pard\\li720\\fi-360 Item\\par ", "}", Bytes);
}

}  // namespace

std::string RtfBulletin(size_t Bytes) {
    std::string D =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 DejaVu Serif;}"
        "{\\f1\\fswiss\\fcharset0 DejaVu Sans;}{\\f2\\fnil\\fcharset2 Symbol;}}"
        "{\\colortbl;\\red31\\green58\\blue147;\\red192\\green0\\blue0;}"
        "{\\stylesheet{\\s0 Normal;}{\\s1 Heading 1;}}{\\info{\\title Bench}}\n";
    // The size is checked only between sections, so the result can run past Bytes by up to one
    // section.
    for (int Section = 0; D.size() < Bytes; ++Section) {
        D += "\\pard\\plain\\s1\\sb240\\sa120\\f1\\fs32\\b\\cf1 Section " +
             std::to_string(Section) + "\\par\n";
        for (int P = 0; P < 6; ++P) {
            D += "\\pard\\plain\\sa140\\qj\\f0\\fs24 The club met on {\\b Thursday} and tested "
                 "{\\i forty} new codes for the caf\\'e9 corner, \\u8220\\'93quoted\\u8221\\'94 "
                 "in the notes {\\cf2\\ul with colour} \\endash  and a few more words to make a "
                 "line of ordinary length.\\par\n";
        }
        for (int L = 0; L < 3; ++L) {
            D += "{\\listtext\\pard\\plain\\f2\\'b7\\tab}\\pard\\li720\\fi-360\\tx720 Item " +
                 std::to_string(L) + " of the list\\par\n";
        }
        // Sections 0, 4, 8 and so on also get a two-row, two-column table.
        if (Section % 4 == 0) {
            D += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Console\\cell Codes\\cell\\row\n"
                 "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Sega Saturn\\cell 64\\cell\\row\n";
        }
    }
    return D + "}";
}

const std::vector<TRtfShape>& RtfShapes() {
    // The vector is a function-local static, built once on first use. Its order is the order
    // listed here.
    static const std::vector<TRtfShape> Shapes = {
        {"runs", Runs},
        {"runs-in-cell", RunsInCell},
        {"runs-in-many-cells", RunsInManyCells},
        {"table-rows", TableRows},
        {"redefined-rows", RedefinedRows},
        {"many-cells", ManyCells},
        {"long-run", LongRun},
        {"long-run-in-cell", LongRunInCell},
        {"long-run-small-type", LongRunSmallType},
        {"long-run-large-type", LongRunLargeType},
        {"words", Words},
        {"paragraphs", Paragraphs},
        {"line-breaks", LineBreaks},
        {"line-breaks-small-type", LineBreaksSmallType},
        {"line-breaks-large-type", LineBreaksLargeType},
        {"tabs", Tabs},
        {"deep-nesting", DeepNesting},
        {"deep-nesting-unclosed", DeepNestingUnclosed},
        {"many-groups", ManyGroups},
        {"skipped-groups", SkippedGroups},
        {"pictures", Pictures},
        {"one-picture", OnePicture},
        {"binary", Binary},
        {"many-binary", ManyBinary},
        {"hex-bytes", HexBytes},
        {"unicode-escapes", UnicodeEscapes},
        {"font-table", FontTable},
        {"color-table", ColorTable},
        {"font-changes", FontChanges},
        {"colored-runs", ColoredRuns},
        {"tab-stops", TabStops},
        {"tabs-past-stops", TabsPastStops},
        {"fields", Fields},
        {"lists", Lists},
        {"bulletin", RtfBulletin},
    };
    return Shapes;
}

// A linear search by name using strcmp; a name not in the list yields an empty document.
std::string RtfShape(const char* Name, size_t Bytes) {
    for (const auto& S : RtfShapes()) {
        if (std::strcmp(S.Name, Name) == 0) return S.Make(Bytes);
    }
    return {};
}
