/*
 * Fills the TStringList's own vector and the list box's rows in one pass: the first line is the
 * header, and each later non-blank line is one entry split at its first '='.
 */
#include "app/documents/GameList.h"

#include <algorithm>

#include "app/documents/LongLines.h"
#include "core/Streams.h"

bool IsBlankLine(std::string_view Line) {
    return std::all_of(Line.begin(), Line.end(),
                       [](char C) { return static_cast<unsigned char>(C) <= ' '; });
}

TGameRows SplitGameList(const std::string& Text, TStringList& GameFiles, size_t LongestName) {
    std::vector<std::string>& Lines = GameFiles.Items();
    Lines.clear();
    // One slot per '\n' plus one bounds the line count, so the vector never regrows.
    Lines.reserve(static_cast<size_t>(std::count(Text.begin(), Text.end(), '\n')) + 1);
    TGameRows Rows;
    ForEachLineOf(Text, [&](std::string_view Line) {
        if (Lines.empty()) {
            Lines.emplace_back(Line);
            return;
        }
        // A line that gives no row keeps no place either: the pairing of rows and files holds.
        if (IsBlankLine(Line)) return;
        const size_t Eq = Line.find('=');
        const std::string_view Name = Eq == std::string_view::npos ? "" : Line.substr(0, Eq);
        // The '\n' goes before every name but the first: "a=x\nb=y" gives "a\nb" and Count 2.
        if (Rows.Count++ > 0) Rows.Names += '\n';
        Rows.Names += Name.substr(0, ShownLength(Name, LongestName));
        Lines.emplace_back(Eq == std::string_view::npos ? Line : Line.substr(Eq + 1));
    });
    return Rows;
}
