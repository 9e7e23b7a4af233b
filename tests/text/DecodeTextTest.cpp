/*
 * Checks that DecodeText turns raw bytes into a QString. A byte order mark picks UTF-16 in either
 * byte order; without one, valid UTF-8 is read as UTF-8 and anything else as Windows-1252. A zero
 * character becomes U+FFFD in every encoding. It also checks that AsUtf8IfUtf16 re-encodes only
 * marked UTF-16 as UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/DecodeText.h"

namespace {
using namespace std::string_literals;

// Wraps QString::fromUtf16 so that the expected texts in the table can be written as char16_t
// literals.
QString Q(const char16_t* Text) {
    return QString::fromUtf16(Text);
}
}  // namespace

TEST(DecodeText, ByTheMarkElseUtf8Else1252) {
    const struct {
        const char* Name;
        std::string Bytes;
        QString Text;
    } Cases[] = {
        {"UTF-8", "caf\xC3\xA9", Q(u"café")},
        {"UTF-8 with its mark", "\xEF\xBB\xBFI\xC3\xA9", Q(u"Ié")},
        {"not UTF-8: Windows-1252", "caf\xE9 \x80", Q(u"café €")},
        {"UTF-16 little endian", "\xFF\xFEI\0\xE9\0"s, Q(u"Ié")},
        {"UTF-16 big endian", "\xFE\xFF\0I\0\xE9"s, Q(u"Ié")},
        {"UTF-16, a surrogate pair", "\xFF\xFE\x3D\xD8\x00\xDE"s, Q(u"\U0001F600")},
        {"UTF-16, an odd byte at the end", "\xFF\xFEI\0J"s, Q(u"I\uFFFD")},
        {"UTF-16, only the mark", "\xFF\xFE", Q(u"")},
        {"a zero byte in UTF-8", "a\0b"s, Q(u"a\uFFFDb")},
        {"a zero byte in Windows-1252", "\xE9\0b"s, Q(u"é\uFFFDb")},
        {"a zero character in UTF-16", "\xFF\xFE" "a\0\0\0b\0"s, Q(u"a\uFFFDb")},
        {"empty", "", Q(u"")},
    };
    // The case name is streamed into the failure message, so a failing row names itself.
    for (const auto& C : Cases) EXPECT_EQ(DecodeText(C.Bytes), C.Text) << C.Name;
}

// What reads text byte by byte gets UTF-16 as UTF-8, and everything else untouched.
TEST(DecodeText, Utf16BecomesUtf8ForWhatReadsBytes) {
    EXPECT_EQ(AsUtf8IfUtf16("\xFF\xFEI\0\xE9\0\r\0\n\0"s), "I\xC3\xA9\r\n");
    EXPECT_EQ(AsUtf8IfUtf16("\xFE\xFF\0=\0\0"s), "=\xEF\xBF\xBD");
    for (const std::string& Same : {"caf\xE9"s, "\xEF\xBB\xBFx"s, "a\0b"s, ""s})
        EXPECT_EQ(AsUtf8IfUtf16(Same), Same);
}
