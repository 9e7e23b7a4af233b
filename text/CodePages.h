#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// The code pages word processors write their documents in, decoded through glibc's iconv: every
// Windows code page, the DOS pages 437 and 850, Mac Roman (10000), and the double-byte pages
// 932, 936, 949, 950 and 1361 with their lead bytes. A page iconv does not know reads as 1252.
//
// The pseudo code page of symbol fonts (character set 2): their bytes read as Windows-1252 but
// for the bullet at 0xB7.
constexpr int KSymbolCodePage = 42;
// The font named Symbol itself, whose bytes are its own letters (a = alpha).
constexpr int KSymbolFontCodePage = 43;

class TCodePage {
public:
    // The decoder of CodePage, made once and kept for the life of the program.
    static const TCodePage& Of(int CodePage);

    // Whether B begins a two-byte character.
    bool IsLead(uint8_t B) const { return FLead[B]; }
    // The character of a single byte; the replacement character where the page defines none.
    char16_t Single(uint8_t B) const { return FSingle[B]; }
    // The character of a lead and a trail byte; the replacement character where there is none.
    char16_t Pair(uint8_t Lead, uint8_t Trail) const;
    int Number() const { return FNumber; }

    explicit TCodePage(int CodePage);
    ~TCodePage();
    TCodePage(const TCodePage&) = delete;
    TCodePage& operator=(const TCodePage&) = delete;

private:
    int FNumber;
    std::array<char16_t, 256> FSingle{};
    std::array<bool, 256> FLead{};
    void* FIconv = nullptr;  // iconv_t of the double-byte pages
    mutable std::mutex FMutex;
    mutable std::unique_ptr<std::array<char16_t, 65536>> FPairs;
};

// The single-byte character of Byte in CodePage (double-byte lead bytes give the replacement
// character).
char16_t DecodeCodePageByte(int CodePage, uint8_t Byte);

// The code page that a font's character set (as a font table names it) implies.
int CodePageOfCharset(int Charset, int DocumentCodePage);

// The Unicode character that a symbol font shows for Byte, for private-use characters U+F0xx
// that word processors write for symbol fonts too.
char16_t SymbolFontChar(uint8_t Byte);

// The bullet a symbol font (Symbol, Wingdings) draws for Byte in a list's number.
char16_t SymbolBullet(const std::string& FontName, uint8_t Byte);
