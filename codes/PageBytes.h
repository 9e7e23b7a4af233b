#pragma once
// A page's bytes as downloaded, made into the one encoding the HTML parser is given.
#include <string>
#include <string_view>

// Page in UTF-8: UTF-16 with a byte order mark converted, UTF-8 as it is (its byte order mark
// dropped), anything else read as Windows-1252. Bytes no converter can read and zero bytes become
// U+FFFD, so that nothing ends the page early.
std::string PageInUtf8(std::string_view Page);
