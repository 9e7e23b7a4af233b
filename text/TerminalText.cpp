/*
 * Prepares text for a terminal by walking it one UTF-8 sequence at a time. SequenceLength checks
 * each sequence, and ForTerminal copies valid printable ones unchanged and escapes the rest
 * through Escaped. SayOnStandardError splits a message at newlines and passes each line through
 * ForTerminal.
 */
#include "text/TerminalText.h"

#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence at Text[At], or 0 when the byte there starts none
// (a stray continuation, an overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t SequenceLength(std::string_view Text, size_t At) {
    const auto Byte = [&](size_t I) { return static_cast<unsigned char>(Text[I]); };
    const unsigned char Lead = Byte(At);
    if (Lead < 0x80) return 1;
    size_t Length = 0;
    unsigned char Low = 0x80, High = 0xBF;  // the range of the second byte
    if (Lead >= 0xC2 && Lead <= 0xDF) Length = 2;
    else if (Lead >= 0xE0 && Lead <= 0xEF) Length = 3;
    else if (Lead >= 0xF0 && Lead <= 0xF4) Length = 4;
    else return 0;
    // The narrowed second-byte ranges reject overlong forms (E0 80..9F, F0 80..8F), surrogates (ED
    // A0..BF) and code points past U+10FFFF (F4 90..BF).
    if (Lead == 0xE0) Low = 0xA0;
    if (Lead == 0xED) High = 0x9F;
    if (Lead == 0xF0) Low = 0x90;
    if (Lead == 0xF4) High = 0x8F;
    // The length check comes first, so no byte past the end is read.
    if (Text.size() - At < Length || Byte(At + 1) < Low || Byte(At + 1) > High) return 0;
    for (size_t I = 2; I < Length; ++I)
        if (Byte(At + I) < 0x80 || Byte(At + I) > 0xBF) return 0;
    return Length;
}

std::string Escaped(const char* Format, unsigned Value) {
    char Text[8];
    std::snprintf(Text, sizeof Text, Format, Value);
    return Text;
}

}  // namespace

std::string ForTerminal(std::string_view Text) {
    std::string Shown;
    Shown.reserve(Text.size());
    for (size_t At = 0; At < Text.size();) {
        const size_t Length = SequenceLength(Text, At);
        const auto Lead = static_cast<unsigned char>(Text[At]);
        if (Length == 0 || (Length == 1 && (Lead < 0x20 || Lead == 0x7F))) {
            Shown += Escaped("\\x%02x", Lead);
            ++At;
            continue;
        }
        const auto Second = static_cast<unsigned char>(Text[At + Length - 1]);
        if (Lead == 0xC2 && Second < 0xA0)  // U+0080 to U+009F
            Shown += Escaped("\\u%04x", Second);
        else
            Shown.append(Text.substr(At, Length));
        At += Length;
    }
    return Shown;
}

void SayOnStandardError(std::string_view Text) {
    std::string Lines = "kelvara: ";
    for (size_t Start = 0;;) {
        const size_t End = Text.find('\n', Start);
        // "a\nb" gives "kelvara: a", then "  b", each ended by a newline.
        Lines += ForTerminal(Text.substr(Start, End == std::string_view::npos ? End : End - Start));
        Lines += '\n';
        if (End == std::string_view::npos) break;
        Start = End + 1;
        Lines += "  ";
    }
    std::fputs(Lines.c_str(), stderr);
}
