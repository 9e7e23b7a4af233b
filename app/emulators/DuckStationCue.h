#pragma once
// A cue sheet's first data track: which file holds it, where it starts and how its sectors are laid.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TDataTrack {
    std::string File;        // as the FILE line names it, relative to the cue's folder
    uint32_t SectorSize = 0; // 2048 or 2352
    uint32_t DataOffset = 0; // where a sector's 2048 data bytes start: 0, 16 (mode 1) or 24 (mode 2)
    uint64_t StartSector = 0;// INDEX 01 in sectors from the file's start
};

// The first MODE1/2048, MODE1/2352 or MODE2/2352 track; nothing when the sheet has none, or is
// not a cue sheet DuckStation could read either.
std::optional<TDataTrack> FirstDataTrack(std::string_view Cue);
