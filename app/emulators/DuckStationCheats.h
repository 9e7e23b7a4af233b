#pragma once
// Codes sent to DuckStation: cheats/<SERIAL>.cht in its data folder, and, to turn them on, the
// [Cheats] section of gamesettings/<SERIAL>.ini. A player's own codes and settings are never lost.
#include <string>
#include <string_view>
#include <vector>

#include "codes/Code.h"

struct TCheatMerge {
    std::string File;                // the file to write: theirs whole, then our codes not in it
    std::vector<std::string> Names;  // our codes' names as the file names them, in our order
};

// Ours (a DuckStation cheat file of ours) added to Theirs: a code of ours whose lines a code of
// theirs already has is not added again (its name there is the one to turn on); a code whose name
// theirs gives another code gets " (2)", " (3)"..., since DuckStation keeps only the last.
TCheatMerge MergeDuckStationCheats(std::string_view Theirs, std::string_view Ours);

// GameSettings with EnableCheats = true and an "Enable = NAME" line for each of Names in its
// [Cheats] section, made at the end when missing; every other line stays byte for byte.
std::string EnableDuckStationCheats(std::string_view GameSettings, const std::vector<std::string>& Names);

struct TDuckStationInstall {
    std::vector<std::string> Written;    // the files written, with their folders
    std::vector<std::string> Unchanged;  // files that held every change already
    std::string Error;                   // why nothing more was written, empty on success
};

// Writes Codes (PlayStation codes) to Home/cheats/<Serial>.cht, keeping an existing file as
// .cht.bak beside it, and with Enable turns them on in Home/gamesettings/<Serial>.ini.
TDuckStationInstall InstallDuckStationCheats(const std::string& Home, const std::string& Serial,
                                             const std::vector<TCode>& Codes, bool Enable);
