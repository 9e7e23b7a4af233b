#pragma once
#include <string>

// ASCII case changes of a byte string: the texts compared this way (header names, schemes, file
// extensions, "NONE") are ASCII, and no locale may change what a byte means.
std::string LowerCase(std::string S);
std::string UpperCase(std::string S);

// S without the spaces and tabs at either end: the optional white space of header fields and of
// settings lines.
std::string TrimBlanks(const std::string& S);
