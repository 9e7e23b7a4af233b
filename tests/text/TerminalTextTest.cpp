// What the command line prints of outside text: control characters and bytes that are not UTF-8
// shown escaped, everything else as it came.
#include <gtest/gtest.h>

#include "text/TerminalText.h"

namespace {

TEST(TerminalText, ControlsAndBrokenUtf8AreEscapedTheRestKept) {
    const struct {
        std::string In, Out;
    } Cases[] = {
        {"Racer 64 (Europe) \\ ~", "Racer 64 (Europe) \\ ~"},
        {"Caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x8E\xAE \xC2\xA0", "Caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x8E\xAE \xC2\xA0"},
        {"a\x1B]0;title\x07" "b", "a\\x1b]0;title\\x07b"},
        {"\x1B[2J\x1B]52;c;aGk\x07", "\\x1b[2J\\x1b]52;c;aGk\\x07"},
        {"tab\there\r\nline", "tab\\x09here\\x0d\\x0aline"},
        {std::string("nul\0del\x7F", 8), "nul\\x00del\\x7f"},
        // C1 controls as UTF-8: CSI, NEL, the first and the last.
        {"\xC2\x9B" "31m \xC2\x85 \xC2\x80\xC2\x9F", "\\u009b31m \\u0085 \\u0080\\u009f"},
        // Not UTF-8: a lone byte, a stray continuation, an overlong slash, a surrogate, beyond
        // U+10FFFF, a sequence cut short at the end and in the middle.
        {"\xFF\xFE", "\\xff\\xfe"},
        {"\x80x", "\\x80x"},
        {"\xC0\xAF", "\\xc0\\xaf"},
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
        {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"end\xE2\x82", "end\\xe2\\x82"},
        {"\xE2\x82" "A", "\\xe2\\x82A"},
        {"", ""},
    };
    for (const auto& C : Cases) EXPECT_EQ(ForTerminal(C.In), C.Out) << C.Out;
}

}  // namespace
