#pragma once
// A page checked as its maker checks it before publishing: the codes the program reads from it,
// the lines that look like a code but are not read (and why), and the names used twice, which
// an emulator's cheat file would collapse into one code.
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "codes/Code.h"

struct TNotRead {
    std::string Line;  // as the page writes it, blanks collapsed
    std::string Why;   // "the address has 7 digits, not 8", "a stray 'O' in the value", ...
    bool operator==(const TNotRead&) const = default;
};

struct TPageCheck {
    std::vector<TCode> Codes;         // as ReadPageCodes reads them
    std::vector<TNotRead> NotRead;    // in page order, block by block
    std::vector<std::string> Twice;   // each name of more than one code, once, in page order
    // Nothing to report: codes were read, and no line or name is in doubt.
    bool Clean() const { return !Codes.empty() && NotRead.empty() && Twice.empty(); }
};

// Page read as ReadPageCodes (codes/PageCodes.h) reads it, with its time and memory bounds and
// its stop flag, and checked.
TPageCheck CheckPageCodes(std::string_view Page, TCodeGrammar Grammar,
                          const std::atomic<bool>* Stop = nullptr);

// Why Line (one line of a page's text, or "Name: CODE") looks like a code line of Grammar that
// the grammar refuses: a wrong digit count (naming the part), or a stray character (naming it).
// Empty for a code line and for a line that looks like no code: prose, years, dates, phone
// numbers.
std::string WhyNoCodeLine(std::string_view Line, TCodeGrammar Grammar);
