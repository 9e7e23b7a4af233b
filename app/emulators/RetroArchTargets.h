#pragma once
// Where RetroArch finds a cheat file for a playlist entry: by itself only at
// <cheats>/<core library name>/<content base name>.cht for the core that runs it, and through
// "Load Cheat File" in the system's folder of the cheats folder.
#include <string>
#include <vector>

#include "app/emulators/RetroArchPlaylists.h"
#include "codes/Code.h"

// An installed core: its library in the cores folder and its .info file in the info folder.
struct TRetroArchCore {
    std::string Library;  // the library's base name: "mupen64plus_next_libretro"
    std::string CoreName; // the .info's corename, the folder RetroArch reads cheats from
    std::string SystemName;
    std::string Database;  // "|"-separated database names
};

struct TInstalledCores {
    std::vector<TRetroArchCore> Cores;
    std::string Error;  // the info folder could not be read
};

// The cores of Console that have both their .info file and their library.
TInstalledCores InstalledCores(const std::string& InfoFolder, const std::string& CoresFolder,
                               TCodeGrammar Console);

// The content's base name RetroArch names its cheat file after: the file name without its
// extension; for content inside an archive ("a.zip#b.z64"), the archive's.
std::string ContentBaseName(const std::string& ContentPath);

// The targets relative to the cheats folder, core folders first, then the system folder's copy.
// A core the entry names is known by its library's .info (else by the entry's core_name); an
// entry whose core is DETECT gets one target for each of Cores.
std::vector<std::string> RetroArchTargets(const TPlaylistEntry& Entry, TCodeGrammar Console,
                                          const std::vector<TRetroArchCore>& Cores,
                                          const std::string& InfoFolder);
