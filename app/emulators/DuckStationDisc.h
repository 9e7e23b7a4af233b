#pragma once
// A PlayStation disc's serial, as DuckStation names its cheat and game settings files: read from
// the BOOT line of SYSTEM.CNF on the disc's ISO 9660 file system.
#include <string>
#include <string_view>

struct TDiscSerial {
    std::string Serial;  // "SLUS-00594"; empty when Error says why
    std::string Error;   // what went wrong and what the player can do
};

// The serial of the disc image at Path: .iso (2048-byte sectors), .bin / .img (2352-byte raw
// sectors) or .cue (its first data track). .chd and .pbp are named as unreadable here.
TDiscSerial ReadDiscSerial(const std::string& Path);

// "cdrom:\SLUS_005.94;1" as DuckStation names it: "SLUS-00594"; empty when SystemCnf has no
// BOOT line naming a file.
std::string SerialFromSystemCnf(std::string_view SystemCnf);

// Whether DuckStation's disc images of this extension can be read here (.iso, .bin, .img, .cue).
bool DiscReadableHere(std::string_view Path);
// Whether the name is a disc image DuckStation lists, readable here or not (.chd, .pbp besides).
bool IsDiscImage(std::string_view Path);
