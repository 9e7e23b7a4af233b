#pragma once
// What a sending did, line by line, for the player to read after the summary: every file written,
// every file that held the codes already, every note and every game left out with its reason.
#include <cstddef>
#include <string>
#include <vector>

#include "app/emulators/CodeSender.h"

// "Written: FILE", "Already held these codes: FILE", "Note: GAME: why", "Left out: GAME: why",
// in that order.
std::vector<std::string> SendReportLines(const TSendResult& Result);

// The text of the box that ends a sending: SendSummary, a blank line, then SendReportLines, at
// most MostLines of them and "and N more" for the rest. Empty when no file was written and no
// game left out.
std::string SendReportText(const TSendResult& Result, TEmulator Emulator, size_t MostLines);
