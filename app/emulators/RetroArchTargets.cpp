/*
 * Finds a console's installed RetroArch cores and the cheat file paths RetroArch would read for a
 * playlist entry. InstalledCores walks the info folder's .info files in name order and keeps those
 * whose library exists in the cores folder and whose database or system name fits the console.
 * RetroArchTargets turns an entry into paths relative to the cheats folder: one per core folder
 * that could run it, then the system folder. ContentBaseName gives the cheat file's name for a
 * content path.
 */
#include "app/emulators/RetroArchTargets.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cstring>
#include <optional>
#include <set>

#include "app/emulators/RetroArchFile.h"

namespace {

// Size cap handed to ReadSmallFile for each .info file.
constexpr size_t KInfoLimit = 256 * 1024;
constexpr int KMostInfoFiles = 4096;

std::string Value(const std::vector<TConfigLine>& Lines, const char* Key) {
    const TConfigLine* Line = FindConfigKey(Lines, Key);
    return Line ? Line->Value : std::string();
}

// Database is split on '|' and each part is compared whole, so "Nintendo - Game Boy|Nintendo -
// Game Boy Color" fits the Game Boy. Only a core with no database falls back to a prefix match of
// its system name.
bool ForConsole(const TRetroArchCore& Core, TCodeGrammar Console) {
    const std::string System(RetroArchSystemName(Console));
    std::string_view Rest = Core.Database;
    while (true) {
        const size_t Bar = Rest.find('|');
        if (Rest.substr(0, Bar) == System) return true;
        if (Bar == std::string_view::npos) break;
        Rest.remove_prefix(Bar + 1);
    }
    // Without a database, the system name as cores write it: "Nintendo 64", "PlayStation".
    const std::string Short = System.substr(System.find(" - ") + 3);
    return Core.Database.empty() && Core.SystemName.rfind(Short, 0) == 0;
}

// Gives nullopt when the file cannot be read or has no corename; Library comes from the caller,
// not from the file.
std::optional<TRetroArchCore> ReadInfo(const std::string& File, const std::string& Library) {
    const TFileRead Read = ReadSmallFile(File, KInfoLimit);
    if (!Read.Error.empty()) return std::nullopt;
    const std::vector<TConfigLine> Lines = ParseConfig(Read.Bytes);
    TRetroArchCore Core{Library, Value(Lines, "corename"), Value(Lines, "systemname"),
                        Value(Lines, "database")};
    if (Core.CoreName.empty()) return std::nullopt;
    return Core;
}

bool LibraryInstalled(const std::string& CoresFolder, const std::string& Library) {
    for (const char* Suffix : {".so", ".dll", ".dylib"})
        if (QFileInfo(QString::fromStdString(CoresFolder + "/" + Library + Suffix)).isFile()) return true;
    return false;
}

// An empty core field or "DETECT" means the playlist leaves the core to be chosen when the game
// starts.
bool IsDetect(const std::string& Field) { return Field.empty() || Field == "DETECT"; }

// A core's folder name, as one folder below the cheats folder and nowhere else.
bool FitsFolder(const std::string& Name) {
    return !Name.empty() && Name != "." && Name != ".." && Name.find('/') == std::string::npos &&
           Name.find('\0') == std::string::npos;
}

// The archive of "pack.zip#game.gb", as RetroArch reads a "#" only after an archive's name; any
// other path whole ("Worms #1.z64").
std::string ArchiveOf(const std::string& Path) {
    for (size_t Hash = Path.find('#'); Hash != std::string::npos; Hash = Path.find('#', Hash + 1)) {
        const std::string Before = QString::fromStdString(Path.substr(0, Hash)).toLower().toStdString();
        for (const char* Archive : {".zip", ".7z", ".rar", ".apk"})
            if (Before.size() >= std::strlen(Archive) &&
                Before.compare(Before.size() - std::strlen(Archive), std::string::npos, Archive) == 0)
                return Path.substr(0, Hash);
    }
    return Path;
}

// The core's name in a playlist's display name, "Nintendo - Nintendo 64 (Mupen64Plus-Next)", as
// RetroArch writes it there; a name of no such shape as it is.
std::string CoreOfDisplayName(const std::string& Name) {
    const size_t Open = Name.rfind(" (");
    if (Name.empty() || Name.back() != ')' || Open == std::string::npos || Open + 3 >= Name.size())
        return Name;
    return Name.substr(Open + 2, Name.size() - Open - 3);
}

}  // namespace

TInstalledCores InstalledCores(const std::string& InfoFolder, const std::string& CoresFolder,
                               TCodeGrammar Console) {
    TInstalledCores Installed;
    const QDir Dir(QString::fromStdString(InfoFolder));
    if (!Dir.exists()) {
        Installed.Error = InfoFolder + ": the core information folder does not exist";
        return Installed;
    }
    // Unreadable .info files are not filtered here; they fail in ReadInfo and are dropped.
    const QStringList Names = Dir.entryList({QStringLiteral("*.info")}, QDir::Files, QDir::Name);
    int Count = 0;
    for (const QString& Name : Names) {
        if (++Count > KMostInfoFiles) break;
        // completeBaseName drops only the last extension: "mupen64plus_next_libretro.info" gives
        // "mupen64plus_next_libretro".
        const std::string Library = QFileInfo(Name).completeBaseName().toStdString();
        // The library is checked first, so the .info of a core not installed is never read.
        if (!LibraryInstalled(CoresFolder, Library)) continue;
        std::optional<TRetroArchCore> Core = ReadInfo(InfoFolder + "/" + Name.toStdString(), Library);
        if (Core && ForConsole(*Core, Console)) Installed.Cores.push_back(std::move(*Core));
    }
    return Installed;
}

// Archive path first, then the text after the last '/' or '\\', then the last extension unless the
// dot is the first character: "/roms/pack.zip#game.gb" gives "pack" and ".hidden" stays whole.
std::string ContentBaseName(const std::string& ContentPath) {
    std::string Path = ArchiveOf(ContentPath);
    Path = Path.substr(Path.find_last_of("/\\") + 1);
    const size_t Dot = Path.rfind('.');
    return Dot == std::string::npos || Dot == 0 ? Path : Path.substr(0, Dot);
}

std::vector<std::string> RetroArchTargets(const TPlaylistEntry& Entry, TCodeGrammar Console,
                                          const std::vector<TRetroArchCore>& Cores,
                                          const std::string& InfoFolder) {
    const std::string File = ContentBaseName(Entry.Path) + ".cht";
    std::vector<std::string> CoreNames;
    // If either core field is left to detection, every installed core of the console is a
    // candidate.
    if (IsDetect(Entry.CorePath) || IsDetect(Entry.CoreName)) {
        for (const TRetroArchCore& Core : Cores) CoreNames.push_back(Core.CoreName);
    } else {
        const std::string Library = QFileInfo(QString::fromStdString(Entry.CorePath)).completeBaseName().toStdString();
        const std::optional<TRetroArchCore> Core = ReadInfo(InfoFolder + "/" + Library + ".info", Library);
        // The named core's .info, looked up by its library base name in InfoFolder, gives its
        // corename; without it, the core's name is taken from the entry's display name.
        CoreNames.push_back(Core ? Core->CoreName : CoreOfDisplayName(Entry.CoreName));
    }
    std::vector<std::string> Targets;
    std::set<std::string> Seen;
    // A base name that cannot be a file name in one folder gives no targets at all, not even the
    // system folder's.
    if (!FitsFolder(File.substr(0, File.size() - 4))) return Targets;
    for (const std::string& Name : CoreNames)
        if (FitsFolder(Name) && Seen.insert(Name).second) Targets.push_back(Name + "/" + File);
    Targets.push_back(std::string(RetroArchSystemName(Console)) + "/" + File);
    return Targets;
}
