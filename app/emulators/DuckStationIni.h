#pragma once
// DuckStation's ini files as lines: a section is "[Name]", a setting "Key = Value". Kept as lines
// so that a file we change keeps every line we do not touch byte for byte.
#include <string>
#include <string_view>
#include <vector>

struct TIniLine {
    std::string Section;  // the section the line is in, "" before the first
    std::string Key;      // empty for a section head, a comment or a blank line
    std::string Value;    // trimmed
    bool Head = false;    // a "[Section]" line
};

// One per line of Text, line ends ("\n" or "\r\n") dropped.
std::vector<TIniLine> ReadIniLines(std::string_view Text);
std::string TrimBlanks(std::string_view Text);
