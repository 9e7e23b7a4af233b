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
// The same lines as one text, each ended by LF but the last.
std::string CodePageText(const TStringList& Page);
// The same text, straight from the page's bytes as they were downloaded; a zero byte there is
// kept as a character instead of ending the page.
std::string CodePageTextOf(std::string Bytes);
