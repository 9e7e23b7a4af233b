#pragma once
#include <string>
#include <string_view>

#include "app/documents/LongLines.h"

class TStringList;

// The rows a list file gives the list box: the display names in order, joined by '\n'.
struct TGameRows {
    std::string Names;
    int Count = 0;
};

// A list file holds a header line, then one entry per game, "display name=file name" (a line
// without "=" is an entry with an empty name, the whole line its file). Blank lines are no
// entries, wherever they stand. A byte 0 is a character of its line like any other: it neither
// ends the line nor the list.
//
// Loads GameFiles with the header line, then one line per entry, its file part, and returns one
// row per entry, each row's name cut to LongestName bytes (the list view's LongestShownRow; the
// command line matches and prints whole names): row r belongs to GameFiles line r + 1, whatever
// stood between the entries in the file.
//
// The names are cut out of the text rather than out of whole lines first: a line reduced to its
// file part usually fits in a string's own storage, so a list of a hundred thousand games costs
// no allocation per line.
TGameRows SplitGameList(const std::string& Text, TStringList& GameFiles,
                        size_t LongestName = LongestShownRow);

// A line with nothing but characters with codes 0 to 32.
bool IsBlankLine(std::string_view Line);
