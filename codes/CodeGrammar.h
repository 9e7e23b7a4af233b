#pragma once
// The code lines of each console. Nintendo 64, PlayStation and Saturn: 8 hex digits, a space,
// 4 hex digits. GameBoy: 8 hex digits (GameShark), or XXX-XXX or XXX-XXX-XXX (Game Genie).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codes/Code.h"

// Text is one code line of Grammar when it holds nothing but the line (blanks around it
// allowed); returns it written as a code line is kept: hex in upper case, one space between
// address and value. Otherwise nothing.
std::optional<std::string> CodeLine(std::string_view Text, TCodeGrammar Grammar);

// Text is one or more code lines of Grammar written one after the other on one line ("Name:
// 80177BF5 585B 8017A000 0001"), and nothing else; returns them as CodeLine does. Otherwise (or
// for no text at all) nothing.
std::optional<std::vector<std::string>> CodeLines(std::string_view Text, TCodeGrammar Grammar);
