// Only the lines that place the first data track are read: FILE, TRACK and INDEX 01. A track of a
// file comes before the next FILE line, and its sectors count from the start of that file.
#include "app/emulators/DuckStationCue.h"

#include <cctype>
#include <sstream>

namespace {

// Command words and track modes are compared in upper case, so "track 01 mode2/2352" reads the
// same as "TRACK 01 MODE2/2352".
std::string Upper(std::string Text) {
    for (char& C : Text) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return Text;
}

// FILE "name with blanks" BINARY, or FILE name BINARY.
std::string FileName(const std::string& Rest) {
    // A quoted name ends at the next quote and keeps its blanks. An unclosed quote gives an empty
    // name, and no track of that file is then taken. An unquoted name runs up to the last blank,
    // which drops the file type word. With no blank after the name, the whole rest is the name.
    const size_t Begin = Rest.find_first_not_of(" \t");
    if (Begin == std::string::npos) return {};
    if (Rest[Begin] == '"') {
        const size_t End = Rest.find('"', Begin + 1);
        return End == std::string::npos ? std::string() : Rest.substr(Begin + 1, End - Begin - 1);
    }
    const size_t End = Rest.find_last_of(" \t");
    return End == std::string::npos || End <= Begin ? Rest.substr(Begin) : Rest.substr(Begin, End - Begin);
}

// A raw mode 1 sector has a 16-byte sync and header before its 2048 user bytes. A raw mode 2
// sector has 8 more bytes of subheader after those. Any other mode, such as AUDIO, is not a data
// track here.
bool TrackLayout(const std::string& Mode, TDataTrack& Track) {
    if (Mode == "MODE1/2048") Track.SectorSize = 2048, Track.DataOffset = 0;
    else if (Mode == "MODE1/2352") Track.SectorSize = 2352, Track.DataOffset = 16;
    else if (Mode == "MODE2/2352") Track.SectorSize = 2352, Track.DataOffset = 24;
    else return false;
    return true;
}

// mm:ss:ff, 75 frames a second.
std::optional<uint64_t> Sectors(const std::string& Time) {
    // Example: "00:02:00" is (0*60+2)*75+0 = 150 sectors. Separators other than ':' are refused,
    // as are seconds from 60, frames from 75 and minutes above 99.
    unsigned M = 0, S = 0, F = 0;
    char C1 = 0, C2 = 0;
    std::istringstream In(Time);
    if (!(In >> M >> C1 >> S >> C2 >> F) || C1 != ':' || C2 != ':' || S >= 60 || F >= 75 || M > 99)
        return std::nullopt;
    return (uint64_t{M} * 60 + S) * 75 + F;
}

}  // namespace

std::optional<TDataTrack> FirstDataTrack(std::string_view Cue) {
    std::istringstream In{std::string(Cue)};
    std::string Line, File;
    std::optional<TDataTrack> Track;
    while (std::getline(In, Line)) {
        // A sheet with CR LF line ends loses the CR, so a line's last word compares cleanly.
        if (!Line.empty() && Line.back() == '\r') Line.pop_back();
        std::istringstream Words(Line);
        std::string Word;
        Words >> Word;
        Word = Upper(Word);
        std::string Rest;
        // Rest keeps everything after the command word, including its leading blank.
        std::getline(Words, Rest);
        if (Word == "FILE") {
            File = FileName(Rest);
        } else if (Word == "TRACK") {
            std::string Number, Mode;
            std::istringstream(Rest) >> Number >> Mode;
            TDataTrack Candidate;
            Candidate.File = File;
            // Each TRACK line replaces the candidate, so an audio or unknown track clears it and
            // the INDEX lines under it are skipped. The FILE name carries over from the last FILE
            // line.
            Track.reset();
            if (!File.empty() && TrackLayout(Upper(Mode), Candidate)) Track = Candidate;
        } else if (Word == "INDEX" && Track) {
            std::string Number, Time;
            std::istringstream(Rest) >> Number >> Time;
            // Only INDEX 01 marks where the track's data starts; INDEX 00 is the pregap.
            if (Number != "01" && Number != "1") continue;
            const std::optional<uint64_t> Start = Sectors(Time);
            // An unreadable time under the first data track ends the search with nothing; later
            // tracks are not tried.
            if (!Start) return std::nullopt;
            Track->StartSector = *Start;
            return Track;
        }
    }
    return std::nullopt;
}
