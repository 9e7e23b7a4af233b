/*
 * Tests SplitGameList, which turns a game list's text into a count plus a newline-joined string of
 * row names, and refills a TStringList with each line's file part. The first line is a header that
 * is kept in the files but never shown as a row. Split joins the lines with CRLF, puts a stale
 * item in GameFiles to show that it is replaced, and cuts Names at '\n' exactly Count times.
 */
#include <gtest/gtest.h>

#include "app/documents/GameList.h"
#include "app/documents/LongLines.h"
#include "core/Streams.h"

namespace {
using Lines = std::vector<std::string>;

struct TSplit {
    Lines Rows;
    Lines Files;
};

TSplit Split(const Lines& File) {
    std::string Text;
    for (const auto& L : File) Text += L + "\r\n";
    TStringList GameFiles;
    GameFiles.Add("left from before");
    const TGameRows Rows = SplitGameList(Text, GameFiles);
    TSplit Result;
    // Count decides how many rows are read, because Names alone cannot tell zero rows from one
    // empty row. With Count 1 and Names "", find gives npos, End becomes 0, and one "" row
    // results.
    for (size_t Start = 0; Result.Rows.size() < static_cast<size_t>(Rows.Count);) {
        const size_t End = std::min(Rows.Names.find('\n', Start), Rows.Names.size());
        Result.Rows.push_back(Rows.Names.substr(Start, End - Start));
        Start = End + 1;
    }
    Result.Files = GameFiles.Items();
    return Result;
}
}  // namespace

// Only the first '=' splits a line, and nothing is trimmed. A line without '=' gives an empty row
// and keeps its whole text as its file. Lines of blanks, control bytes or zero bytes are dropped
// from both lists, while a zero byte inside an entry is kept.
TEST(SplitGameList, ListFileCases) {
    const struct {
        const char* Name;
        Lines File, Rows, Files;
    } Cases[] = {
        {"header only", {"[Games]"}, {}, {"[Games]"}},
        {"empty", {}, {}, {}},
        {"first line never shown, even an entry",
         {"First=first.htm", "Racer=racer.htm"},
         {"Racer"},
         {"First=first.htm", "racer.htm"}},
        {"only the first = splits", {"h", "A=b=c"}, {"A"}, {"h", "b=c"}},
        {"nothing is trimmed",
         {"h", "  =x", " Two Words = two.htm "},
         {"  ", " Two Words "},
         {"h", "x", " two.htm "}},
        {"no = gives an empty row and keeps the line", {"h", "Plain"}, {""}, {"h", "Plain"}},
        {"blank lines after the entries",
         {"h", "A=a", "B=b", "", " \t", "\x01"},
         {"A", "B"},
         {"h", "a", "b"}},
        {"blank lines among the entries keep no place",
         {"h", "A=a", "", "B=b", " ", "\t\x01", "C=c"},
         {"A", "B", "C"},
         {"h", "a", "b", "c"}},
        {"a blank header still heads", {"", "A=a"}, {"A"}, {"", "a"}},
        {"a zero byte is a character", {"h", std::string("B\0=b", 4), "C=c"},
         {std::string("B\0", 2), "C"}, {"h", "b", "c"}},
        {"a line of zero bytes is blank", {"h", std::string("\0\0", 2), "C=c"}, {"C"}, {"h", "c"}},
        {"NONE entries",
         {"h", "Lost=NONE", "Quiet=none"},
         {"Lost", "Quiet"},
         {"h", "NONE", "none"}},
    };
    for (const auto& C : Cases) {
        const TSplit S = Split(C.File);
        EXPECT_EQ(S.Rows, C.Rows) << C.Name;
        EXPECT_EQ(S.Files, C.Files) << C.Name;
    }
}

TEST(SplitGameList, EveryLineEndingAndALastLineWithoutOne) {
    TStringList GameFiles;
    // The length 19 is given so that the zero byte is part of the text. CR, LF and CRLF end lines
    // but a zero byte does not, so "C=c\0D=d" is one entry whose file is "c\0D=d".
    const TGameRows Rows = SplitGameList(std::string("h\r\nA=a\rB=b\nC=c\0D=d", 19), GameFiles);
    EXPECT_EQ(Rows.Names, "A\nB\nC");
    EXPECT_EQ(Rows.Count, 3);
    EXPECT_EQ(GameFiles.Items(), (Lines{"h", "a", "b", std::string("c\0D=d", 6)}));
}

// A name is cut as a page's long line is, never inside a UTF-8 sequence; its file stays whole.
TEST(SplitGameList, LongNamesShowTheirStart) {
    const std::string Long(LongestShownRow + 5, 'n');
    const std::string Accented = std::string(LongestShownRow - 1, 'a') + "\xC3\xA9";
    TStringList GameFiles;
    const TGameRows Rows = SplitGameList(
        "h\n" + Long + "=long.htm\n" + Accented + "=accented.htm\nShort=" + Long, GameFiles);
    // Long is cut to LongestShownRow bytes. Accented's two-byte character straddles that limit, so
    // it is dropped whole, leaving LongestShownRow - 1 bytes.
    EXPECT_EQ(Rows.Names, Long.substr(0, LongestShownRow) + "\n" +
                              Accented.substr(0, LongestShownRow - 1) + "\nShort");
    // The file part is never cut, even when it is as long as Long.
    EXPECT_EQ(GameFiles.Items(), (Lines{"h", "long.htm", "accented.htm", Long}));
}
