#pragma once
#include <cstdint>

// The four consoles the club makes codes for, by console index: the code of their list file
// ("Bulletin" + code + ".ini") and page folder, their name in the code browser, the code browser's
// picture and the main window's button picture and label.
struct TConsole {
    const char* Code;
    const char* Name;
    const char* Picture;
    const char* ButtonPicture;
    const char* ButtonLabel;
};

enum TConsoleIndex : uint8_t { GameBoyConsole = 0, N64Console = 1, PSXConsole = 2, SaturnConsole = 3 };

inline constexpr TConsole Consoles[] = {
    {"GB", "Nintendo GameBoy", "console_gb", "btn_gameboy", "GameBoy"},
    {"N64", "Nintendo 64", "console_n64", "btn_n64", "Nintendo 64"},
    {"PSX", "Sony Playstation", "console_psx", "btn_psx", "Playstation"},
    {"SAT", "Sega Saturn", "console_sat", "btn_saturn", "Sega Saturn"},
};
inline constexpr uint8_t ConsoleCount = sizeof Consoles / sizeof Consoles[0];
