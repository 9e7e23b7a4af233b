/*
 * Strips tags from a code page and splits the result into the lines shown in the memo.
 */
#include "app/HtmlToText.h"

#include <cctype>
#include <utility>

#include "core/Streams.h"

namespace {
constexpr char CR = '\r';

bool IsNoteAt(const std::string& Text, size_t I) {
    static const char Note[] = "NOTE";
    for (size_t K = 0; K < 4; ++K)
        if (std::toupper(static_cast<unsigned char>(Text[I + K])) != Note[K]) return false;
    return true;
}

// "NOTE" gets its own line unless it follows "[" or fewer than two characters follow it.
bool BreaksBeforeNote(const std::string& Text, size_t I) {
    return Text.size() - I > 5 && IsNoteAt(Text, I) && (I == 0 || Text[I - 1] != '[');
}
}  // namespace

void HtmlToText(std::string& Text) {
    std::string Out;
    Out.reserve(Text.size());
    int Depth = 0;
    for (size_t I = 0; I < Text.size(); ++I) {
        const char C = Text[I];
        // Depth rises before the output test, so "<" itself is never written; at the closing ">"
        // Depth is still 1, so the ">" is dropped too. For example, "<b>Hi</b>" becomes " Hi ".
        if (C == '<') ++Depth;
        if (Depth == 0) {
            if (BreaksBeforeNote(Text, I)) Out += CR;
            Out += C;
        }
        if (C == '>' && --Depth == 0) Out += ' ';
    }
    Text = std::move(Out);
}

std::vector<std::string> CodePageLines(const TStringList& Page) {
    std::string Text;
    // Each line ends with CR, so every source line closes a segment when the text is split.
    for (const std::string& Line : Page.Items()) {
        Text += Line;
        Text += CR;
    }
    HtmlToText(Text);
    std::vector<std::string> Lines;
    std::string Current;
    for (const char C : Text) {
        if (C == CR) {
            Lines.push_back(std::move(Current));
            Current.clear();
        } else {
            Current += C;
        }
    }
    return Lines;
}
