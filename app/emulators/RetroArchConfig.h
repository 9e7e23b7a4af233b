#pragma once
// Where RetroArch keeps what we write and read: its configuration file, found where RetroArch
// itself looks, and the four folders it names, resolved as RetroArch resolves them.
#include <string>
#include <vector>

struct TRetroArchFolders {
    std::string ConfigFile;  // the retroarch.cfg read
    std::string Cheats;      // cheat_database_path
    std::string Playlists;   // playlist_directory
    std::string Cores;       // libretro_directory
    std::string Info;        // libretro_info_path
};

struct TRetroArchConfig {
    TRetroArchFolders Folders;
    std::string Error;  // empty when Folders hold the configuration's folders
};

// What the caller knows of the player's system.
struct TRetroArchPlace {
    std::string Home;           // $HOME
    std::string XdgConfigHome;  // $XDG_CONFIG_HOME, empty when unset
    std::string ExecutableDir;  // RetroArch's own folder (--retroarch-dir), empty when unknown
};

// The places retroarch.cfg is looked for, in order: XDG's, ~/.config's and the Flatpak's.
std::vector<std::string> RetroArchConfigPlaces(const TRetroArchPlace& Place);

// The configuration at ConfigFile when it is given, else at the first place that has one.
TRetroArchConfig FindRetroArchConfig(const std::string& ConfigFile, const TRetroArchPlace& Place);

// The folders of the configuration in Bytes, read from ConfigFile.
TRetroArchConfig RetroArchFoldersOf(const std::string& ConfigFile, const std::string& Bytes,
                                    const TRetroArchPlace& Place);
