#pragma once
#include <cstdint>

// Single-byte Windows code pages as word processors use them in their documents. Pages 1250,
// 1251 and 1252 are known; any other page reads as 1252.
// The pseudo code page of symbol fonts (character set 2).
constexpr int KSymbolCodePage = 42;

char16_t DecodeCodePageByte(int CodePage, uint8_t Byte);

// The code page that a font's character set (as a font table names it) implies.
int CodePageOfCharset(int Charset, int DocumentCodePage);
