// A page's bytes made UTF-8: a page that is UTF-8 already is read in place, eight bytes at a
// step, and whatever needs replacing is found wherever it falls in those steps.
#include <gtest/gtest.h>

#include <string>

#include "codes/PageBytes.h"

namespace {

using namespace std::string_literals;

TEST(PageBytes, Utf8IsReadInPlaceAndAnythingToReplaceIsFoundAtAnyOffset) {
    const struct {
        std::string Page;
        std::string Utf8;
        bool InPlace;
    } Cases[] = {
        {"<p>Lives: 80000000 0001</p>", "<p>Lives: 80000000 0001</p>", true},
        {"\xEF\xBB\xBF<p>caf\xC3\xA9</p>", "<p>caf\xC3\xA9</p>", true},
        // A sequence across the end of an eight-byte step, and one that ends the page.
        {"1234567\xC3\xA9 89", "1234567\xC3\xA9 89", true},
        {"12345678\xE2\x80\x94", "12345678\xE2\x80\x94", true},
        // A zero byte first, last and just past a step of an ASCII page.
        {"\0" "2345678 ab"s, "\xEF\xBF\xBD" "2345678 ab", false},
        {"1234567\0"s, "1234567\xEF\xBF\xBD", false},
        {"12345678\0" "9"s, "12345678\xEF\xBF\xBD" "9", false},
        // Bytes that are no UTF-8 after a full step: the page is Windows-1252.
        {"12345678\xE9t\xE9", "12345678\xC3\xA9t\xC3\xA9", false},
        {"12345678\xC3", "12345678\xC3\x83", false},
    };
    for (const auto& Case : Cases) {
        std::string Storage;
        const std::string_view Utf8 = PageInUtf8(Case.Page, Storage);
        EXPECT_EQ(Utf8, Case.Utf8) << Case.Page;
        const bool InPlace = Utf8.data() >= Case.Page.data() && Utf8.data() < Case.Page.data() + Case.Page.size();
        EXPECT_EQ(InPlace, Case.InPlace) << Case.Page;
    }
}

}  // namespace
