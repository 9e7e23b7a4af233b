#pragma once
// The player's content as RetroArch's playlists list it: the JSON form and the older one of six
// lines per entry, and the entries of one console.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codes/Code.h"

struct TPlaylistEntry {
    std::string Path;
    std::string Label;
    std::string CorePath;
    std::string CoreName;
    std::string DbName;
    bool operator==(const TPlaylistEntry&) const = default;
};

// RetroArch's name of the console's system, its database and playlist name:
// "Nintendo - Nintendo 64".
std::string_view RetroArchSystemName(TCodeGrammar Console);

// The entries of a playlist file's bytes; nullopt when it is neither form.
std::optional<std::vector<TPlaylistEntry>> ParsePlaylist(std::string_view Bytes);

struct TConsoleContent {
    std::vector<TPlaylistEntry> Entries;
    std::vector<std::string> Skipped;  // "FILE: reason" for playlists that could not be read
    std::string Error;                 // the folder could not be read
};

// The console's entries of every playlist in Folder: all of the system's playlist, and those of
// other playlists whose db_name names the system; one entry per content path.
TConsoleContent ContentForConsole(const std::string& Folder, TCodeGrammar Console);
