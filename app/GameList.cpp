#include "app/GameList.h"

#include <algorithm>

#include "core/Streams.h"

bool IsBlankLine(const std::string& Line) {
    return std::all_of(Line.begin(), Line.end(),
                       [](char C) { return static_cast<unsigned char>(C) <= ' '; });
}

std::vector<std::string> SplitGameList(TStringList& GameFiles) {
    std::vector<std::string>& Lines = GameFiles.Items();
    std::vector<std::string> Rows;
    Rows.reserve(Lines.size());
    for (size_t I = 1; I < Lines.size(); ++I) {
        std::string& Line = Lines[I];
        if (IsBlankLine(Line)) continue;
        const size_t Eq = Line.find('=');
        if (Eq == std::string::npos) {
            Rows.emplace_back();  // no "=": an empty row, the line stays whole
            continue;
        }
        Rows.emplace_back(Line, 0, Eq);
        Line.erase(0, Eq + 1);  // in place: a long list is not copied line by line
    }
    return Rows;
}
