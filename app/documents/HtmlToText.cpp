#include "app/documents/HtmlToText.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/Streams.h"

namespace {
constexpr char CR = '\r';

// "note" in any case; ORing 0x20 lowers an ASCII letter and makes no other byte a letter of it.
bool IsNoteAt(const std::string& Text, size_t I) {
    static const char Note[] = "note";
    for (size_t K = 0; K < 4; ++K)
        if ((Text[I + K] | 0x20) != Note[K]) return false;
    return true;
}

// "NOTE" gets its own line unless it follows "[" or fewer than two characters follow it.
bool BreaksBeforeNote(const std::string& Text, size_t I) {
    return Text.size() - I > 5 && IsNoteAt(Text, I) && (I == 0 || Text[I - 1] != '[');
}

// The bytes the filter must look at one by one: outside tags the brackets and a possible "NOTE",
// inside tags the brackets only. Every other byte is copied or skipped in runs.
struct TStops {
    std::array<bool, 256> Outside{}, Inside{};
    TStops() {
        for (const unsigned char C : {'<', '>'}) Outside[C] = Inside[C] = true;
        Outside['N'] = Outside['n'] = true;
    }
};
const TStops Stops;

size_t NextStop(const std::string& Text, size_t I, const std::array<bool, 256>& Stop) {
    while (I < Text.size() && !Stop[static_cast<unsigned char>(Text[I])]) ++I;
    return I;
}

// The bytes from I on that stay as they are: up to the next bracket outside tags (a "NOTE" on
// the way gets its line break), up to the next bracket inside them. Returns where the run ends.
size_t CopyRun(const std::string& Text, size_t I, int Depth, std::string& Out) {
    if (Depth != 0) return NextStop(Text, I, Stops.Inside);
    size_t Run = I;
    for (;;) {
        I = NextStop(Text, I, Stops.Outside);
        if (I == Text.size() || Text[I] == '<' || Text[I] == '>') break;
        if (BreaksBeforeNote(Text, I)) {
            Out.append(Text, Run, I - Run);
            Out += CR;
            Run = I;
        }
        ++I;
    }
    Out.append(Text, Run, I - Run);
    return I;
}
}  // namespace

void HtmlToText(std::string& Text) {
    std::string Out;
    Out.reserve(Text.size() + Text.size() / 8);
    int Depth = 0;
    for (size_t I = 0; I < Text.size(); ++I) {
        if ((I = CopyRun(Text, I, Depth, Out)) == Text.size()) break;
        const char C = Text[I];
        if (C == '<') ++Depth;
        if (Depth == 0) {
            if (BreaksBeforeNote(Text, I)) Out += CR;
            Out += C;
        }
        if (C == '>' && --Depth == 0) Out += ' ';
    }
    Text = std::move(Out);
}

namespace {
// The page's lines joined with CR and filtered, up to and with its last CR: every line it holds
// ends with a CR.
std::string FilteredLines(const TStringList& Page) {
    size_t Size = 0;
    for (const std::string& Line : Page.Items()) Size += Line.size() + 1;
    std::string Text;
    Text.reserve(Size);
    for (const std::string& Line : Page.Items()) {
        Text += Line;
        Text += CR;
    }
    HtmlToText(Text);
    const size_t LastCR = Text.rfind(CR);
    Text.resize(LastCR == std::string::npos ? 0 : LastCR + 1);
    return Text;
}
}  // namespace

std::vector<std::string> CodePageLines(const TStringList& Page) {
    const std::string Text = FilteredLines(Page);
    std::vector<std::string> Lines;
    for (size_t Start = 0; Start < Text.size();) {
        const size_t End = Text.find(CR, Start);
        Lines.emplace_back(Text, Start, End - Start);
        Start = End + 1;
    }
    return Lines;
}

namespace {
std::string ShownText(std::string Text) {
    if (!Text.empty()) Text.pop_back();
    for (char& C : Text)
        if (C == CR) C = '\n';
    return Text;
}
}  // namespace

std::string CodePageText(const TStringList& Page) {
    return ShownText(FilteredLines(Page));
}

// The lines as TStringList would split them (CR LF, CR or LF; a last line without an ending
// counts), joined with CR, without making a string of each. Unlike there, a zero byte is a
// character of its line: a page goes on after it.
std::string CodePageTextOf(std::string Bytes) {
    size_t Out = 0;
    for (size_t I = 0; I < Bytes.size(); ++I) {
        char C = Bytes[I];
        if (C == CR && I + 1 < Bytes.size() && Bytes[I + 1] == '\n') ++I;
        if (C == '\n') C = CR;
        Bytes[Out++] = C;
    }
    Bytes.resize(Out);
    if (!Bytes.empty() && Bytes.back() != CR) Bytes += CR;
    HtmlToText(Bytes);
    const size_t LastCR = Bytes.rfind(CR);
    Bytes.resize(LastCR == std::string::npos ? 0 : LastCR + 1);
    return ShownText(std::move(Bytes));
}
