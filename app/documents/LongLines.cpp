#include "app/documents/LongLines.h"

#include <algorithm>

namespace {
// Calls Line(Start, End) for each line of Text, the line ends left out.
template <class F>
void ForEachLine(const std::string& Text, F Line) {
    for (size_t Start = 0; Start <= Text.size();) {
        const size_t End = std::min(Text.find('\n', Start), Text.size());
        Line(Start, End);
        Start = End + 1;
    }
}

bool IsUtf8Continuation(char C) {
    return (static_cast<unsigned char>(C) & 0xC0) == 0x80;
}
}  // namespace

// Steps back over at most three continuation bytes: a UTF-8 sequence is no longer than four, and
// a text that is not UTF-8 loses no more than three bytes at a cut.
size_t ShownLength(std::string_view Line, size_t Longest) {
    if (Line.size() <= Longest) return Line.size();
    size_t Length = Longest;
    while (Length + 3 > Longest && Length > 0 && IsUtf8Continuation(Line[Length])) --Length;
    return Length;
}

std::string BreakLongLines(std::string Text) {
    bool Long = false;
    ForEachLine(Text, [&](size_t Start, size_t End) { Long |= End - Start > LongestShownLine; });
    if (!Long) return Text;
    std::string Out;
    Out.reserve(Text.size() + Text.size() / LongestShownLine + 1);
    ForEachLine(Text, [&](size_t Start, size_t End) {
        if (Start > 0) Out += '\n';
        for (size_t Piece = Start; Piece < End;) {
            if (Piece > Start) Out += '\n';
            const size_t Length = ShownLength(
                std::string_view(Text).substr(Piece, End - Piece), LongestShownLine);
            Out.append(Text, Piece, Length);
            Piece += Length;
        }
    });
    return Out;
}
