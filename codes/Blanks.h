#pragma once
// The blanks of a page's text: ASCII white space and the no-break space (U+00A0, in UTF-8), which
// hand-made pages put between address and value to keep a code on one line.
#include <cstddef>
#include <string_view>

// How many bytes the blank at Text[At] takes; 0 when no blank starts there.
inline size_t BlankLength(std::string_view Text, size_t At) {
    switch (Text[At]) {
        case ' ': case '\t': case '\n': case '\r': case '\f': case '\v':
            return 1;
        case '\xC2':
            return At + 1 < Text.size() && Text[At + 1] == '\xA0' ? 2 : 0;
        default:
            return 0;
    }
}

// Text without the blanks at either end.
inline std::string_view TrimmedOfBlanks(std::string_view Text) {
    size_t Begin = 0;
    while (Begin < Text.size()) {
        const size_t N = BlankLength(Text, Begin);
        if (N == 0) break;
        Begin += N;
    }
    size_t End = Text.size();
    while (End > Begin) {
        if (BlankLength(Text, End - 1) == 1) {
            --End;
        } else if (End - Begin >= 2 && BlankLength(Text, End - 2) == 2) {
            End -= 2;
        } else {
            break;
        }
    }
    return Text.substr(Begin, End - Begin);
}
