// The file system is walked with libiso9660's own descriptor and record layouts over a sector
// reader of our own, so that one road serves cooked (.iso), raw (.bin/.img) and a cue's track at
// any place in its file. Only the root folder is searched: SYSTEM.CNF lives there on every disc.
#include "app/emulators/DuckStationDisc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cdio/bytesex.h>
#include <cdio/iso9660.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <sstream>
#include <vector>

#include "app/emulators/DuckStationCue.h"
#include "app/settings/WholeFile.h"

namespace {

// The primary volume descriptor sits at sector 16, counted from the data track's start.
constexpr uint32_t PvdSector = 16;
// However large the root record says the folder is, at most 64 sectors of 2048 bytes are scanned.
constexpr uint32_t MaxRootSectors = 64;      // a root folder of thousands of names
constexpr uint32_t MaxSystemCnfBytes = 16384;// the file is a few lines
constexpr size_t MaxCueBytes = 65536;

std::string Lower(std::string_view Text) {
    std::string Out(Text);
    for (char& C : Out) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Out;
}

// This is the text from the last dot, lower-cased, with the dot. "Game.BIN" gives ".bin", while a
// dot only in a folder name, as in "a.b/game", gives none.
std::string Extension(std::string_view Path) {
    const size_t Slash = Path.find_last_of('/');
    const size_t Dot = Path.find_last_of('.');
    if (Dot == std::string_view::npos || (Slash != std::string_view::npos && Dot < Slash)) return {};
    return Lower(Path.substr(Dot));
}

// 2048 data bytes of a sector, wherever the image keeps them.
class TSectorReader {
public:
    // Opened without blocking and taken only as a regular file: a FIFO or a device named as an
    // image would hold the reader for ever.
    TSectorReader(const std::string& Path, TDataTrack Layout)
        : FFile(::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)), FLayout(std::move(Layout)) {
        struct stat Info {};
        // A file that cannot be stat'ed or is not regular is let go, which leaves Opened() false.
        if (FFile.Valid() && (::fstat(FFile.Get(), &Info) != 0 || !S_ISREG(Info.st_mode))) FFile = TFd();
    }
    bool Opened() const { return FFile.Valid(); }
    // Raw images show their mode only once a sector is read, so the offset given at construction
    // is replaced here.
    void SetDataOffset(uint32_t Offset) { FLayout.DataOffset = Offset; }
    // Example: raw 2352-byte sectors, a track at sector 0 and mode 2 put sector 16's data at
    // 16*2352+24 = 37656.
    bool Read(uint64_t Sector, uint8_t* Into) { return ReadAt(Position(Sector) + FLayout.DataOffset, Into, ISO_BLOCKSIZE); }
    // The mode byte of a raw sector's header: 1 or 2.
    std::optional<uint8_t> Mode(uint64_t Sector) {
        uint8_t Header[16];
        if (!ReadAt(Position(Sector), Header, sizeof Header)) return std::nullopt;
        // Byte 15 follows the 12 sync bytes and 3 address bytes of a raw sector's header.
        return Header[15];
    }

private:
    // Sectors count from the track's start, so a cue track that begins partway into its file is
    // shifted by StartSector whole sectors.
    uint64_t Position(uint64_t Sector) const { return (FLayout.StartSector + Sector) * FLayout.SectorSize; }
    // An interrupted pread is retried. An error, or end of file (zero bytes), gives false, so a
    // short image reads as missing sectors.
    bool ReadAt(uint64_t At, uint8_t* Into, size_t Count) {
        size_t Done = 0;
        while (Done < Count) {
            const ssize_t Got = ::pread(FFile.Get(), Into + Done, Count - Done, static_cast<off_t>(At + Done));
            if (Got < 0 && errno == EINTR) continue;
            if (Got <= 0) return false;
            Done += static_cast<size_t>(Got);
        }
        return true;
    }
    TFd FFile;
    TDataTrack FLayout;
};

struct TExtent {
    uint32_t Sector = 0;
    uint32_t Size = 0;
};

// The descriptor is copied into libcdio's layout. The root folder's extent comes from its
// directory record, with from_733 decoding the both-byte-order fields.
std::optional<TExtent> RootFolder(TSectorReader& Reader, std::string& Error) {
    uint8_t Block[ISO_BLOCKSIZE];
    if (!Reader.Read(PvdSector, Block)) {
        Error = "it is too short to hold an ISO 9660 file system";
        return std::nullopt;
    }
    iso9660_pvd_t Pvd;
    std::memcpy(&Pvd, Block, sizeof Pvd);
    if (Pvd.type != ISO_VD_PRIMARY || std::memcmp(Pvd.id, ISO_STANDARD_ID, sizeof Pvd.id) != 0) {
        Error = "it holds no ISO 9660 file system where a PlayStation disc has one";
        return std::nullopt;
    }
    return TExtent{from_733(Pvd.root_directory_record.extent), from_733(Pvd.root_directory_record.size)};
}

// SYSTEM.CNF's extent among the root folder's records.
std::optional<TExtent> FindSystemCnf(TSectorReader& Reader, TExtent Root, std::string& Error) {
    // The root's size is rounded up to whole sectors: 3000 bytes take 2 sectors.
    const uint32_t Sectors = std::min<uint32_t>((Root.Size + ISO_BLOCKSIZE - 1) / ISO_BLOCKSIZE, MaxRootSectors);
    uint8_t Block[ISO_BLOCKSIZE];
    for (uint32_t S = 0; S < Sectors; ++S) {
        // A sector that cannot be read ends the scan, which then reports no SYSTEM.CNF.
        if (!Reader.Read(uint64_t{Root.Sector} + S, Block)) break;
        // Each record begins with its own length byte. The loop needs room for the fixed part and
        // the name length byte before it reads one.
        for (size_t At = 0; At + offsetof(iso9660_dir_t, filename) + 1 <= ISO_BLOCKSIZE;) {
            const uint8_t Length = Block[At];
            if (Length == 0) break;  // the rest of this sector is padding
            // A record that runs past the sector, or is too short to hold its name length byte,
            // stops this sector's scan.
            if (At + Length > ISO_BLOCKSIZE || Length < offsetof(iso9660_dir_t, filename) + 1) break;
            iso9660_dir_t Record;
            // Only the fixed part and the name length byte are copied. The name is read from the
            // block itself once it is known to fit inside the record.
            std::memcpy(&Record, Block + At, offsetof(iso9660_dir_t, filename) + 1);
            const size_t NameLength = Record.filename.len;
            const size_t NameAt = At + offsetof(iso9660_dir_t, filename) + 1;
            if (NameAt + NameLength <= At + Length && (Record.file_flags & ISO_DIRECTORY) == 0) {
                std::string Name(reinterpret_cast<const char*>(Block + NameAt), NameLength);
                // Folders are skipped. The ";1" version suffix is cut and case is ignored, so
                // "SYSTEM.CNF;1" matches.
                Name = Name.substr(0, Name.find(';'));
                if (Lower(Name) == "system.cnf") return TExtent{from_733(Record.extent), from_733(Record.size)};
            }
            At += Length;
        }
    }
    Error = "it has no SYSTEM.CNF: it is not a PlayStation disc, or not its data track";
    return std::nullopt;
}

std::optional<std::string> ReadFile(TSectorReader& Reader, TExtent File, std::string& Error) {
    // A file over the limit is refused before any of its sectors is read.
    if (File.Size > MaxSystemCnfBytes) {
        Error = "its SYSTEM.CNF is " + std::to_string(File.Size) + " bytes, more than such a file holds";
        return std::nullopt;
    }
    std::string Text;
    uint8_t Block[ISO_BLOCKSIZE];
    // Sectors are read in order from the extent, and the last is cut to the bytes left: a 70-byte
    // file takes one sector and keeps 70 bytes.
    for (uint32_t Done = 0, S = File.Sector; Done < File.Size; Done += ISO_BLOCKSIZE, ++S) {
        if (!Reader.Read(S, Block)) {
            Error = "its SYSTEM.CNF lies past the end of the image";
            return std::nullopt;
        }
        Text.append(reinterpret_cast<const char*>(Block), std::min<uint32_t>(ISO_BLOCKSIZE, File.Size - Done));
    }
    return Text;
}

// Every failure has the shape "Cannot read the serial of PATH: WHY." with an empty serial.
TDiscSerial Failure(const std::string& Path, const std::string& Why) { return {{}, "Cannot read the serial of " + Path + ": " + Why + "."}; }

// Reader is taken by value, since SetDataOffset changes its layout. For a raw image, the mode byte
// of sector 16 picks the data offset. Then the root, SYSTEM.CNF's extent and its text are read in
// turn, and the first failure is returned with its reason.
TDiscSerial SerialFrom(const std::string& Path, TSectorReader Reader, bool Raw) {
    if (!Reader.Opened()) return Failure(Path, "it cannot be opened");
    if (Raw) {
        const std::optional<uint8_t> Mode = Reader.Mode(PvdSector);
        if (!Mode || (*Mode != 1 && *Mode != 2)) return Failure(Path, "it holds no data sectors of 2352 bytes");
        Reader.SetDataOffset(*Mode == 1 ? 16 : 24);
    }
    std::string Error;
    const std::optional<TExtent> Root = RootFolder(Reader, Error);
    if (!Root) return Failure(Path, Error);
    const std::optional<TExtent> Cnf = FindSystemCnf(Reader, *Root, Error);
    if (!Cnf) return Failure(Path, Error);
    const std::optional<std::string> Text = ReadFile(Reader, *Cnf, Error);
    if (!Text) return Failure(Path, Error);
    std::string Serial = SerialFromSystemCnf(*Text);
    if (Serial.empty()) return Failure(Path, "its SYSTEM.CNF names no boot file that carries the disc's serial");
    return {std::move(Serial), {}};
}

TDiscSerial SerialFromCue(const std::string& Path) {
    const TWholeFileRead Read = ReadWholeFile(AT_FDCWD, Path, static_cast<size_t>(MaxCueBytes));
    if (Read.Outcome == TWholeFileRead::TooLong) return Failure(Path, "it is too long for a cue sheet");
    if (Read.Outcome != TWholeFileRead::Read) return Failure(Path, "it cannot be opened");
    const std::string& Cue = Read.Bytes;
    std::optional<TDataTrack> Track = FirstDataTrack(Cue);
    if (!Track) return Failure(Path, "the cue sheet names no data track (MODE1/2048, MODE1/2352 or MODE2/2352)");
    // A relative FILE name is joined to the cue's folder. A cue path with no slash leaves the name
    // relative to the working directory.
    const size_t Slash = Path.find_last_of('/');
    if (Track->File.empty() || Track->File[0] != '/')
        Track->File = (Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1)) + Track->File;
    const std::string File = Track->File;
    // From here on, failures name the track's file rather than the cue.
    return SerialFrom(File, TSectorReader(File, std::move(*Track)), false);
}

}  // namespace

// Only the first line whose key, blanks removed and case ignored, is "boot" counts. Example: "
// cdrom:\SLUS_005.94;1" keeps what follows the last ':', '\' or '/' and cuts ";1". Dropping the
// dot and turning '_' into '-' then gives "SLUS-00594".
std::string SerialFromSystemCnf(std::string_view SystemCnf) {
    std::istringstream In{std::string(SystemCnf)};
    std::string Line;
    while (std::getline(In, Line)) {
        const size_t Equals = Line.find('=');
        if (Equals == std::string::npos) continue;
        std::string Key = Line.substr(0, Equals);
        Key.erase(std::remove_if(Key.begin(), Key.end(), [](unsigned char C) { return std::isspace(C); }), Key.end());
        if (Lower(Key) != "boot") continue;
        std::string Value = Line.substr(Equals + 1);
        const size_t From = Value.find_last_of(":\\/");
        if (From != std::string::npos) Value = Value.substr(From + 1);
        Value = Value.substr(0, Value.find(';'));
        std::string Serial;
        for (char C : Value) {
            const auto U = static_cast<unsigned char>(C);
            if (std::isspace(U) || C == '.') continue;
            if (C == '_' || C == '-') Serial += '-';
            else if (std::isalnum(U)) Serial += static_cast<char>(std::toupper(U));
            else return {};  // no serial has any other character: a name of ours could carry it into a path
        }
        // Letters, a dash, digits: a disc that boots PSX.EXE names no serial at all.
        const size_t Dash = Serial.find('-');
        // There must be letters before the first dash and only digits after it, within 32
        // characters. So "PSX" from PSX.EXE, having no dash, gives an empty serial.
        const bool Shaped = Dash != std::string::npos && Dash > 0 && Dash + 1 < Serial.size() && Serial.size() <= 32 &&
                            std::all_of(Serial.begin(), Serial.begin() + static_cast<std::ptrdiff_t>(Dash), [](unsigned char C) { return std::isalpha(C); }) &&
                            std::all_of(Serial.begin() + static_cast<std::ptrdiff_t>(Dash) + 1, Serial.end(), [](unsigned char C) { return std::isdigit(C); });
        return Shaped ? Serial : std::string();
    }
    return {};
}

// These are the images whose sectors this file reads itself.
bool DiscReadableHere(std::string_view Path) {
    const std::string Ext = Extension(Path);
    return Ext == ".iso" || Ext == ".bin" || Ext == ".img" || Ext == ".cue";
}

// .chd and .pbp also count as disc images, though ReadDiscSerial refuses them with advice to
// convert.
bool IsDiscImage(std::string_view Path) {
    const std::string Ext = Extension(Path);
    return DiscReadableHere(Path) || Ext == ".chd" || Ext == ".pbp";
}

// The extension picks the road: .iso as cooked 2048-byte sectors, .bin and .img as raw 2352-byte
// sectors, and .cue through its first data track.
TDiscSerial ReadDiscSerial(const std::string& Path) {
    const std::string Ext = Extension(Path);
    if (Ext == ".chd" || Ext == ".pbp")
        return Failure(Path, "a " + Ext.substr(1) + " image cannot be read here; convert it to .bin/.cue "
                                                     "(chdman extractcd, or psxtract for .pbp) and name that image instead");
    if (Ext == ".cue") return SerialFromCue(Path);
    if (Ext == ".iso") return SerialFrom(Path, TSectorReader(Path, {Path, ISO_BLOCKSIZE, 0, 0}), false);
    // The offset 16 is only a start; SerialFrom replaces it from sector 16's mode byte.
    if (Ext == ".bin" || Ext == ".img") return SerialFrom(Path, TSectorReader(Path, {Path, CDIO_CD_FRAMESIZE_RAW, 16, 0}), true);
    return Failure(Path, "it is not a disc image DuckStation reads (.iso, .bin, .img, .cue, .chd, .pbp)");
}
