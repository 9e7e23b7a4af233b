/*
 * Finds RetroArch's configuration, either the file named or the first existing file of
 * RetroArchConfigPlaces, and reads at most KConfigLimit bytes of it. It then resolves four folder
 * keys against the configuration's own folder. If no RetroArch folder is given, it is searched for
 * before any key is resolved, because ':' values need it. Resolution stops at the first key that
 * cannot be resolved, and the error names the configuration file.
 */
#include "app/emulators/RetroArchConfig.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <QStandardPaths>

#include "app/emulators/RetroArchFile.h"

namespace {

// 4 MiB; ReadSmallFile reports a larger file as an error instead of reading it.
constexpr size_t KConfigLimit = 4 * 1024 * 1024;

// "retroarch.cfg" gives ".", "/retroarch.cfg" gives "/", and
// "/home/a/.config/retroarch/retroarch.cfg" gives "/home/a/.config/retroarch".
std::string FolderOf(const std::string& File) {
    const size_t Slash = File.rfind('/');
    if (Slash == std::string::npos) return ".";
    return Slash == 0 ? "/" : File.substr(0, Slash);
}

// Leading '/' and '\' are stripped so that "~/cheats" with Folder "/home/a" gives "/home/a/cheats"
// and not "/home/a//cheats". A bare "~" gives Folder itself.
std::string Under(const std::string& Folder, std::string_view Rest) {
    while (!Rest.empty() && (Rest.front() == '/' || Rest.front() == '\\')) Rest.remove_prefix(1);
    if (Rest.empty()) return Folder;
    return Folder + "/" + std::string(Rest);
}

// stat follows links, so a link to a missing file is not taken.
bool Exists(const std::string& Path) {
    struct stat Status {};
    return ::stat(Path.c_str(), &Status) == 0;
}

// One folder key: missing, empty or "default" is Default; "~" is the home folder and ":" RetroArch's
// own, which a portable installation uses.
bool ResolveFolder(const std::vector<TConfigLine>& Lines, const char* Key, const std::string& Default,
                   const TRetroArchPlace& Place, std::string& Out, std::string& Error) {
    const TConfigLine* Line = FindConfigKey(Lines, Key);
    if (Line == nullptr || Line->Value.empty() || Line->Value == "default") {
        Out = Default;
        return true;
    }
    const std::string_view Value = Line->Value;
    // Only the first character is looked at: "~/cheats" becomes the home folder's cheats.
    if (Value.front() == '~') {
        Out = Under(Place.Home, Value.substr(1));
    } else if (Value.front() == ':') {
        // Without a known RetroArch folder, a ':' value cannot be placed, so the whole resolution
        // fails rather than guessing.
        if (Place.ExecutableDir.empty()) {
            Error = std::string(Key) + " = \"" + Line->Value +
                    "\" is under RetroArch's own folder (\":\"), which was not found beside the "
                    "configuration nor on the PATH; name that folder with --retroarch-dir";
            return false;
        }
        Out = Under(Place.ExecutableDir, Value.substr(1));
    } else {
        // Any other value is taken verbatim; a relative path is left relative.
        Out = Line->Value;
    }
    return true;
}

// RetroArch's own folder when the player named none: a portable installation keeps its
// configuration beside the program, else the program found on the PATH, its links followed as
// RetroArch finds its own folder. Empty when there is no program to be found.
std::string FoundExecutableDir(const std::string& ConfigFolder) {
    const QFileInfo Beside(QString::fromStdString(ConfigFolder + "/retroarch"));
    // A file named retroarch that is executable, beside the configuration, marks a portable
    // installation, whose folder is the configuration's.
    if (Beside.isFile() && Beside.isExecutable()) return ConfigFolder;
    const QString OnPath = QStandardPaths::findExecutable("retroarch");
    if (OnPath.isEmpty()) return {};
    // canonicalFilePath follows links: /usr/bin/retroarch linking to /opt/ra/bin/retroarch gives
    // /opt/ra/bin.
    return QFileInfo(QFileInfo(OnPath).canonicalFilePath()).path().toStdString();
}

}  // namespace

std::vector<std::string> RetroArchConfigPlaces(const TRetroArchPlace& Place) {
    std::vector<std::string> Places;
    // The XDG place is listed only when that variable is set; the two home places are always
    // listed.
    if (!Place.XdgConfigHome.empty()) Places.push_back(Place.XdgConfigHome + "/retroarch/retroarch.cfg");
    Places.push_back(Place.Home + "/.config/retroarch/retroarch.cfg");
    Places.push_back(Place.Home + "/.var/app/org.libretro.RetroArch/config/retroarch/retroarch.cfg");
    return Places;
}

TRetroArchConfig FindRetroArchConfig(const std::string& ConfigFile, const TRetroArchPlace& Place) {
    std::string File = ConfigFile;
    if (File.empty()) {
        const std::vector<std::string> Places = RetroArchConfigPlaces(Place);
        for (const std::string& Candidate : Places) {
            // The first candidate that exists wins, even if a later one also does.
            if (Exists(Candidate)) {
                File = Candidate;
                break;
            }
        }
        if (File.empty()) {
            TRetroArchConfig None;
            None.Error = "RetroArch's configuration was not found (looked for";
            // Every place looked at is listed, joined by ", ".
            for (size_t K = 0; K < Places.size(); ++K) None.Error += (K ? ", " : " ") + Places[K];
            None.Error += "); name it with --retroarch-config";
            return None;
        }
    }
    const TFileRead Read = ReadSmallFile(File, KConfigLimit);
    if (!Read.Error.empty()) {
        TRetroArchConfig Failed;
        Failed.Error = Read.Error;
        return Failed;
    }
    // A file named by the caller is not checked for existence here; ReadSmallFile reports it
    // missing.
    return RetroArchFoldersOf(File, Read.Bytes, Place);
}

TRetroArchConfig RetroArchFoldersOf(const std::string& ConfigFile, const std::string& Bytes,
                                    const TRetroArchPlace& Place) {
    const std::vector<TConfigLine> Lines = ParseConfig(Bytes);
    const std::string Home = FolderOf(ConfigFile);
    TRetroArchPlace Found = Place;
    // A folder the caller gave with --retroarch-dir takes precedence; the search runs only when
    // none was given.
    if (Found.ExecutableDir.empty()) Found.ExecutableDir = FoundExecutableDir(Home);
    TRetroArchConfig Config;
    TRetroArchFolders& F = Config.Folders;
    F.ConfigFile = ConfigFile;
    std::string Error;
    // && stops at the first failure, so Error holds only that key's message and later folders stay
    // unresolved.
    const bool Read =
        ResolveFolder(Lines, "cheat_database_path", Home + "/cheats", Found, F.Cheats, Error) &&
        ResolveFolder(Lines, "playlist_directory", Home + "/playlists", Found, F.Playlists, Error) &&
        ResolveFolder(Lines, "libretro_directory", Home + "/cores", Found, F.Cores, Error) &&
        // RetroArch's default, not libretro_directory's value: both default to the same folder.
        ResolveFolder(Lines, "libretro_info_path", Home + "/cores", Found, F.Info, Error);
    // On failure the folders are returned empty, and the reason is prefixed with the
    // configuration's path.
    if (!Read) return TRetroArchConfig{{}, ConfigFile + ": " + Error};
    return Config;
}
