#include "app/emulators/RetroArchConfig.h"

#include <sys/stat.h>

#include "app/emulators/RetroArchFile.h"

namespace {

constexpr size_t KConfigLimit = 4 * 1024 * 1024;

std::string FolderOf(const std::string& File) {
    const size_t Slash = File.rfind('/');
    if (Slash == std::string::npos) return ".";
    return Slash == 0 ? "/" : File.substr(0, Slash);
}

std::string Under(const std::string& Folder, std::string_view Rest) {
    while (!Rest.empty() && (Rest.front() == '/' || Rest.front() == '\\')) Rest.remove_prefix(1);
    if (Rest.empty()) return Folder;
    return Folder + "/" + std::string(Rest);
}

bool Exists(const std::string& Path) {
    struct stat Status {};
    return ::stat(Path.c_str(), &Status) == 0;
}

// One folder key: missing, empty or "default" is Default; "~" is the home folder and ":" RetroArch's
// own, which a portable installation uses and which only the caller can name.
bool ResolveFolder(const std::vector<TConfigLine>& Lines, const char* Key, const std::string& Default,
                   const TRetroArchPlace& Place, std::string& Out, std::string& Error) {
    const TConfigLine* Line = FindConfigKey(Lines, Key);
    if (Line == nullptr || Line->Value.empty() || Line->Value == "default") {
        Out = Default;
        return true;
    }
    const std::string_view Value = Line->Value;
    if (Value.front() == '~') {
        Out = Under(Place.Home, Value.substr(1));
    } else if (Value.front() == ':') {
        if (Place.ExecutableDir.empty()) {
            Error = std::string(Key) + " = \"" + Line->Value +
                    "\" is under RetroArch's own folder (\":\"); name that folder with --retroarch-dir";
            return false;
        }
        Out = Under(Place.ExecutableDir, Value.substr(1));
    } else {
        Out = Line->Value;
    }
    return true;
}

}  // namespace

std::vector<std::string> RetroArchConfigPlaces(const TRetroArchPlace& Place) {
    std::vector<std::string> Places;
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
            if (Exists(Candidate)) {
                File = Candidate;
                break;
            }
        }
        if (File.empty()) {
            TRetroArchConfig None;
            None.Error = "RetroArch's configuration was not found (looked for";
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
    return RetroArchFoldersOf(File, Read.Bytes, Place);
}

TRetroArchConfig RetroArchFoldersOf(const std::string& ConfigFile, const std::string& Bytes,
                                    const TRetroArchPlace& Place) {
    const std::vector<TConfigLine> Lines = ParseConfig(Bytes);
    const std::string Home = FolderOf(ConfigFile);
    TRetroArchConfig Config;
    TRetroArchFolders& F = Config.Folders;
    F.ConfigFile = ConfigFile;
    std::string Error;
    const bool Read =
        ResolveFolder(Lines, "cheat_database_path", Home + "/cheats", Place, F.Cheats, Error) &&
        ResolveFolder(Lines, "playlist_directory", Home + "/playlists", Place, F.Playlists, Error) &&
        ResolveFolder(Lines, "libretro_directory", Home + "/cores", Place, F.Cores, Error) &&
        ResolveFolder(Lines, "libretro_info_path", F.Cores, Place, F.Info, Error);
    if (!Read) return TRetroArchConfig{{}, ConfigFile + ": " + Error};
    return Config;
}
