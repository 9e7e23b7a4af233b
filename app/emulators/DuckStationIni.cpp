// Comments start with ';' or '#', as in DuckStation's and SimpleIni's files.
#include "app/emulators/DuckStationIni.h"

// Strips spaces, tabs and '\r' from both ends; a text of nothing but blanks gives "". Example: "
// a b\r" gives "a b", with length last non-blank index + 1 - Begin.
std::string TrimBlanks(std::string_view Text) {
    const size_t Begin = Text.find_first_not_of(" \t\r");
    if (Begin == std::string_view::npos) return {};
    return std::string(Text.substr(Begin, Text.find_last_not_of(" \t\r") + 1 - Begin));
}

std::vector<TIniLine> ReadIniLines(std::string_view Text) {
    std::vector<TIniLine> Lines;
    std::string Section;
    while (!Text.empty()) {
        const size_t End = Text.find('\n');
        const std::string Line = TrimBlanks(Text.substr(0, End));
        // A last line without '\n' is still read, and a trailing '\n' adds no extra empty line.
        Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
        TIniLine Out;
        // "[ Game ]" sets Section to "Game"; "[]" sets it to "".
        if (Line.size() >= 2 && Line.front() == '[' && Line.back() == ']') {
            Section = TrimBlanks(std::string_view(Line).substr(1, Line.size() - 2));
            Out.Head = true;
        } else if (const size_t Equals = Line.find('=');
                   !Line.empty() && Line[0] != ';' && Line[0] != '#' && Equals != std::string::npos) {
            // "=v" gives an empty Key, which callers treat like a non-setting line.
            Out.Key = TrimBlanks(std::string_view(Line).substr(0, Equals));
            Out.Value = TrimBlanks(std::string_view(Line).substr(Equals + 1));
        }
        // Blank, comment and head lines carry the current section too, so the output has one entry
        // per input line.
        Out.Section = Section;
        Lines.push_back(std::move(Out));
    }
    return Lines;
}
