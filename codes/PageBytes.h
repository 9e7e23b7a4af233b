#pragma once
// A page's bytes as downloaded, made into the one encoding the HTML parser is given.
#include <string>
#include <string_view>

// Page in UTF-8: UTF-16 with a byte order mark converted, UTF-8 as it is (its byte order mark
// dropped), anything else read as Windows-1252. Bytes no converter can read and zero bytes become
// U+FFFD, so that nothing ends the page early. A page that is UTF-8 already (no zero byte in it)
// is not copied: the view is of Page itself; otherwise it is of Storage, which holds the result.
std::string_view PageInUtf8(std::string_view Page, std::string& Storage);
