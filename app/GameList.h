#pragma once
#include <string>
#include <vector>

class TStringList;

// A list file holds a header line, then one entry per game, "display name=file name"; blank lines
// after the entries are ignored. Reduces every entry line of GameFiles (all but the first line) to
// its file part, in place, and returns the display names in order, one list row per entry.
// GameFiles keeps its line count, so row r belongs to line r + 1.
std::vector<std::string> SplitGameList(TStringList& GameFiles);

// A line with nothing but characters with codes 0 to 32.
bool IsBlankLine(const std::string& Line);
