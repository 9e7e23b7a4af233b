#pragma once
#include <string>
#include <vector>

class TStringList;

// Drops the mark-up of a web page in one pass: a tag goes (tags spanning lines join them), the
// outermost closing ">" leaves one space, and a line break is put before each "NOTE" outside tags.
// Character references stay as they are.
void HtmlToText(std::string& Text);

// The lines a code page shows as plain text: the page's lines joined with CR, filtered, and split
// again at CR; text after the last CR is not shown.
std::vector<std::string> CodePageLines(const TStringList& Page);
