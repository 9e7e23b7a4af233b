#pragma once
#include <cstdint>

// 0x00BBGGRR for a direct colour (red in the lowest byte); 0x80000000 + n for system colour n,
// which is resolved through the window system each time it is used.
using TColor = uint32_t;

constexpr TColor clBlack = 0x00000000;
constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clWindowText = 0x80000008;
constexpr TColor clHighlight = 0x8000000D;

constexpr bool IsSystemColor(TColor Color) {
    return (Color & 0x80000000u) != 0;
}
constexpr uint8_t GetRValue(TColor Color) {
    return Color & 0xFF;
}
constexpr uint8_t GetGValue(TColor Color) {
    return (Color >> 8) & 0xFF;
}
constexpr uint8_t GetBValue(TColor Color) {
    return (Color >> 16) & 0xFF;
}
constexpr TColor RGB(uint8_t R, uint8_t G, uint8_t B) {
    return static_cast<TColor>(R) | (static_cast<TColor>(G) << 8) | (static_cast<TColor>(B) << 16);
}
