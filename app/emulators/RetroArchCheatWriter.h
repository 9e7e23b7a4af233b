#pragma once
// Our codes written into RetroArch's cheat folders without losing one of the player's: a cheat
// file already at a target keeps every code and key it had, gets ours that it lacks, and is kept
// beside as NAME.cht.bak.
#include <string>
#include <string_view>
#include <vector>

#include "codes/Code.h"

// The file Theirs with Codes added where no code of it has the same lines, renumbered from 0.
// Added counts the codes added, and with Enable also those of Theirs it turned on: with Enable,
// every cheat holding one of Codes is turned on (cheatN_enable = true).
std::string MergeRetroArchCheats(std::string_view Theirs, const std::vector<TCode>& Codes,
                                 size_t& Added, bool Enable = false);

struct TRetroArchInstall {
    std::vector<std::string> Written;    // the files written, with their folders
    std::vector<std::string> Unchanged;  // files that already held every code
    std::string Error;                   // "PATH: reason"; what was written before it is listed
};

// Writes Codes to each of Targets (relative to CheatsFolder, "Core/Game.cht"). A folder that is
// missing, not a folder, not the player's own or not writable, or a file that cannot be read, is
// named before anything is written.
TRetroArchInstall InstallRetroArchCheats(const std::string& CheatsFolder,
                                         const std::vector<std::string>& Targets,
                                         const std::vector<TCode>& Codes, bool Enable = false);
