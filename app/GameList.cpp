/*
 * Turns a list file's text, in one pass over its lines, into list-box rows and a parallel list of
 * file names.
 */
#include "app/GameList.h"

#include <algorithm>

#include "core/Streams.h"

bool IsBlankLine(std::string_view Line) {
    return std::all_of(Line.begin(), Line.end(),
                       [](char C) { return static_cast<unsigned char>(C) <= ' '; });
}

TGameRows SplitGameList(const std::string& Text, TStringList& GameFiles) {
    std::vector<std::string>& Lines = GameFiles.Items();
    Lines.clear();
    Lines.reserve(static_cast<size_t>(std::count(Text.begin(), Text.end(), '\n')) + 1);
    TGameRows Rows;
    ForEachTextLine(Text, [&](std::string_view Line) {
        // The first line is the header and never an entry; blank lines give no row but are still
        // stored.
        const bool Entry = !Lines.empty() && !IsBlankLine(Line);
        const size_t Eq = Entry ? Line.find('=') : std::string_view::npos;
        if (Entry) {
            if (Rows.Count++ > 0) Rows.Names += '\n';
            // Without an "=" the row is empty and the line stays whole.
            if (Eq != std::string_view::npos) Rows.Names += Line.substr(0, Eq);
        }
        // Every line, header included, is appended, so line r + 1 belongs to row r. For example,
        // "Zelda=zelda.htm" gives the row "Zelda" and the line "zelda.htm".
        Lines.emplace_back(Eq == std::string_view::npos ? Line : Line.substr(Eq + 1));
    });
    return Rows;
}
