#pragma once
// The codes of a RetroArch file cut as the cores split a code string: Gambatte decodes a whole
// code as Game Genie once any line holds a "-", and Beetle PSX keeps only a code's first 32
// lines (Beetle Saturn drops a longer code whole). Each code here reaches its core whole.
#include <cstddef>
#include <vector>

#include "codes/Code.h"

// The most lines a code of a RetroArch file holds.
inline constexpr size_t KMostCoreLines = 32;

// Codes as written to a RetroArch file: a GameBoy code of Game Genie and GameShark lines becomes
// "NAME (Game Genie)" and "NAME (GameShark)"; a code of more than 32 lines becomes parts "NAME
// (1/3)", ... as even as the lines allow, a line that acts on the line after it (a conditional or
// a repeater, see IsActingLine) kept in the part of that line.
std::vector<TCode> CodesForCores(const std::vector<TCode>& Codes);

// Line acts on the line after it: a conditional (every D line: D0-D3 of Nintendo 64 and
// PlayStation, Saturn's D6xxxxxx compare; PlayStation's E0-E3), PlayStation's copy C2, or the
// repeater 50 (both), as "D0xxxxxx yyyy".
bool IsActingLine(const std::string& Line);
