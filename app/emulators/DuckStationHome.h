#pragma once
// DuckStation's data folder, where it looks for cheats/ and gamesettings/, and the disc images
// of the game folders its settings.ini names.
#include <string>
#include <vector>

struct TDuckStationHome {
    std::string Folder;  // empty when Error says why none could be taken
    std::string Error;
};

// The folder --duckstation-dir names (Named), else the first of $XDG_DATA_HOME/duckstation,
// HOME/.local/share/duckstation and the Flatpak's HOME/.var/app/org.duckstation.DuckStation/data/duckstation
// that is a folder. The folder taken must be the player's own.
TDuckStationHome FindDuckStationHome(const std::string& Named, const std::string& XdgDataHome,
                                     const std::string& Home);

struct TDiscImage {
    std::string Path;
    bool Readable = false;  // .chd and .pbp are listed but cannot be read here
};

// The disc images of settings.ini's [GameList] Paths (the folder's own files) and RecursivePaths
// (every folder below too), each folder as one "Paths = DIR" line; sorted by path.
std::vector<TDiscImage> DuckStationDiscs(const std::string& Folder);
