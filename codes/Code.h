#pragma once
// One code of a game as a player enters it: its name and its lines, each line as the console's
// grammar writes it (see codes/CodeGrammar.h).
#include <cstdint>
#include <string>
#include <vector>

struct TCode {
    std::string Name;                // as the page names it, blanks collapsed to one space
    std::vector<std::string> Lines;  // hex in upper case, one space between address and value
    bool operator==(const TCode&) const = default;
};

// Whose code grammar a page is read with; in the order of the console index of app/Consoles.h.
enum class TCodeGrammar : uint8_t { GameBoy = 0, Nintendo64 = 1, PlayStation = 2, Saturn = 3 };
