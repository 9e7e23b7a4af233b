#pragma once
#include <string>
#include <string_view>

class TStringList;

// The rows a list file gives the list box: the display names in order, joined by '\n'.
struct TGameRows {
    std::string Names;
    int Count = 0;
};

// A list file holds a header line, then one entry per game, "display name=file name"; blank lines
// after the entries are ignored. Loads GameFiles with the lines of Text, as TStringList::SetText
// would, every entry line (all but the first) reduced to its file part, and returns one row per
// entry. GameFiles keeps the file's line count, so row r belongs to line r + 1.
//
// The names are cut out of the text rather than out of whole lines first: a line reduced to its
// file part usually fits in a string's own storage, so a list of a hundred thousand games costs
// no allocation per line.
TGameRows SplitGameList(const std::string& Text, TStringList& GameFiles);

// A line with nothing but characters with codes 0 to 32.
bool IsBlankLine(std::string_view Line);
