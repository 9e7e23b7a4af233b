#include "codes/PageBytes.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "core/Exception.h"

namespace {

constexpr std::string_view KReplacement = "\xEF\xBF\xBD";

// Whether Text is well-formed UTF-8. Overlong forms, surrogates and values past U+10FFFF are malformed, as a decoder sees them.
bool IsUtf8(std::string_view Text) {
    size_t At = 0;
    while (At < Text.size()) {
        const auto Lead = static_cast<unsigned char>(Text[At]);
        if (Lead < 0x80) {
            ++At;
            continue;
        }
        size_t Length = 0;
        unsigned char Low = 0x80, High = 0xBF;  // the second byte's range
        if (Lead >= 0xC2 && Lead <= 0xDF) {
            Length = 2;
        } else if (Lead >= 0xE0 && Lead <= 0xEF) {
            Length = 3;
            if (Lead == 0xE0) Low = 0xA0;
            if (Lead == 0xED) High = 0x9F;
        } else if (Lead >= 0xF0 && Lead <= 0xF4) {
            Length = 4;
            if (Lead == 0xF0) Low = 0x90;
            if (Lead == 0xF4) High = 0x8F;
        } else {
            return false;
        }
        if (Text.size() - At < Length) return false;
        const auto Second = static_cast<unsigned char>(Text[At + 1]);
        if (Second < Low || Second > High) return false;
        for (size_t I = 2; I < Length; ++I)
            if ((static_cast<unsigned char>(Text[At + I]) & 0xC0) != 0x80) return false;
        At += Length;
    }
    return true;
}

// Text from the encoding iconv knows as From into UTF-8; a unit (of UnitSize bytes) it cannot
// convert becomes U+FFFD and the conversion goes on after it.
std::string ToUtf8(std::string_view Text, const char* From, size_t UnitSize) {
    iconv_t Cd = iconv_open("UTF-8", From);
    if (Cd == reinterpret_cast<iconv_t>(-1)) throw Exception(Format("No converter from %s to UTF-8", From));
    // Every unit gives at most 3 bytes (a pair of UTF-16 units at most 4), U+FFFD included.
    std::string Out(Text.size() / UnitSize * 3 + 4, '\0');
    char* In = const_cast<char*>(Text.data());
    size_t InLeft = Text.size();
    char* OutAt = Out.data();
    size_t OutLeft = Out.size();
    while (InLeft > 0) {
        if (iconv(Cd, &In, &InLeft, &OutAt, &OutLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) break;  // cannot happen with the size above; never write past it
        const size_t Skip = std::min(UnitSize, InLeft);
        In += Skip;
        InLeft -= Skip;
        OutAt = std::copy(KReplacement.begin(), KReplacement.end(), OutAt);
        OutLeft -= KReplacement.size();
        iconv(Cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(Cd);
    Out.resize(static_cast<size_t>(OutAt - Out.data()));
    return Out;
}

std::string WithoutZeroBytes(std::string Text) {
    if (Text.find('\0') == std::string::npos) return Text;
    std::string Out;
    Out.reserve(Text.size() + 16);
    for (char C : Text) {
        if (C == '\0') {
            Out += KReplacement;
        } else {
            Out += C;
        }
    }
    return Out;
}

bool StartsWith(std::string_view Text, std::string_view Mark) { return Text.substr(0, Mark.size()) == Mark; }

}  // namespace

std::string PageInUtf8(std::string_view Page) {
    if (StartsWith(Page, "\xFF\xFE")) return WithoutZeroBytes(ToUtf8(Page.substr(2), "UTF-16LE", 2));
    if (StartsWith(Page, "\xFE\xFF")) return WithoutZeroBytes(ToUtf8(Page.substr(2), "UTF-16BE", 2));
    if (StartsWith(Page, "\xEF\xBB\xBF")) Page.remove_prefix(3);
    if (IsUtf8(Page)) return WithoutZeroBytes(std::string(Page));
    return WithoutZeroBytes(ToUtf8(Page, "WINDOWS-1252", 1));
}
