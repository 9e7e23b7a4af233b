/*
 * Turns a colour into plain RGB, or into a Qt colour.
 */
#include "controls/Colors.h"

#include "platform/Windows.h"

TColor ColorToRGB(TColor Color) {
    // A system colour's low byte is the index given to GetSysColor; the top byte is masked off
    // either result.
    if (IsSystemColor(Color)) return GetSysColor(static_cast<int>(Color & 0xFF)) & 0x00FFFFFF;
    return Color & 0x00FFFFFF;
}

QColor ToQColor(TColor Color) {
    const TColor Rgb = ColorToRGB(Color);
    return QColor(GetRValue(Rgb), GetGValue(Rgb), GetBValue(Rgb));
}
