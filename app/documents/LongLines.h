#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// How much of a very long line is shown. A page of one enormous line would cost the text layout
// more memory than the machine has, and a list row of a million characters takes the list view
// seconds to measure and draw; no reader scrolls that far sideways. Lengths count bytes, so
// characters of an ASCII or Windows-1252 text; a cut never falls inside a UTF-8 sequence, so that
// a UTF-8 text stays UTF-8.

// A page's longer lines are shown cut into lines of this length.
constexpr size_t LongestShownLine = 100000;
// A list's longer rows show only their start; the row still opens its game's page.
constexpr size_t LongestShownRow = 1000;

// How many bytes of Line to show when at most Longest are shown.
size_t ShownLength(std::string_view Line, size_t Longest);

// Text with every line longer than LongestShownLine cut into lines of that length.
std::string BreakLongLines(std::string Text);
