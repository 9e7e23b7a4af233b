#pragma once
#include <string>

// ASCII case changes of a byte string: the texts compared this way (header names, schemes, file
// extensions, "NONE") are ASCII, and no locale may change what a byte means.
std::string LowerCase(std::string S);
std::string UpperCase(std::string S);

// S without the spaces and tabs at either end: the optional white space of header fields and of
// settings lines.
std::string TrimBlanks(const std::string& S);

// The value of a hexadecimal digit of either case, or -1: what chunk sizes, percent-escapes, the
// rich text's \'hh and the consoles' codes are written in. ASCII only, whatever the locale.
inline int HexDigitValue(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
}
