#include "app/GameList.h"

#include <algorithm>

#include "core/Streams.h"

bool IsBlankLine(const std::string& Line) {
    return std::all_of(Line.begin(), Line.end(),
                       [](char C) { return static_cast<unsigned char>(C) <= ' '; });
}

std::vector<std::string> SplitGameList(TStringList& GameFiles) {
    std::vector<std::string> Rows;
    for (int I = 1; I < GameFiles.Count(); ++I) {
        const std::string& Line = GameFiles[I];
        if (IsBlankLine(Line)) continue;
        const size_t Eq = Line.find('=');
        if (Eq == std::string::npos) {
            Rows.emplace_back();  // no "=": an empty row, the line stays whole
            continue;
        }
        Rows.push_back(Line.substr(0, Eq));
        GameFiles.Put(I, Line.substr(Eq + 1));
    }
    return Rows;
}
