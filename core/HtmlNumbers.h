#pragma once
// What a numeric character reference ("&#150;", "&#x2014;") stands for as a browser reads it: the
// page view and the codes reader both show what the page's author saw, not what a strict reading
// would drop.
#include <cstdint>

// The character of Number: U+FFFD for 0, a surrogate or a number past U+10FFFF; Windows-1252's
// character for 128 to 159, which HTML reads as that code page (its five unassigned places stay
// themselves); Number itself otherwise.
inline char32_t HtmlNumberedCharacter(uint32_t Number) {
    constexpr char16_t Windows1252[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    if (Number == 0 || Number >= 0x110000 || (Number >= 0xD800 && Number <= 0xDFFF)) return 0xFFFD;
    if (Number >= 0x80 && Number <= 0x9F) return Windows1252[Number - 0x80];
    return Number;
}
