#pragma once
// A page's UTF-8 as libxml2's HTML parser is handed it. Made right before the parse, in one linear
// pass: numeric character references the parser would drop read as a browser reads them; no
// start tag carries so many attributes that the parser's check for a repeated one (every
// attribute against every earlier one) costs more than a bounded amount per byte; and end tags
// that can close nothing, each a look-up through every element open, are not handed at all.
#include <cstddef>
#include <string>
#include <string_view>

// Attributes a start tag keeps; those after them are blanked. Codes never live in attributes, and
// the blocks ignore them: only the parser's cost changes.
constexpr size_t KeptAttributes = 32;

// Utf8 with, outside tags, comments, scripts and styles:
// - "&#0;", a surrogate ("&#xD800;") or a value past U+10FFFF as U+FFFD, "&#128;" to "&#159;" as
//   Windows-1252's characters, and "&#" or "&#x" without digits as the text it is;
// - in each start tag, everything from its attribute KeptAttributes + 1 to its end blanked, the
//   tag's end found as the parser finds it (quoted values may hold '>');
// - an end tag "</NAME>" of an element the page has not opened before it left out.
// The view is of Utf8 itself when nothing changes, else of Storage.
std::string_view ParserInput(std::string_view Utf8, std::string& Storage);
