// A folder named on the command line is taken as named or refused; the usual places are looked at
// in DuckStation's own order, the Flatpak's last.
#include "app/emulators/DuckStationHome.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

#include "app/emulators/DuckStationDisc.h"
#include "app/emulators/DuckStationIni.h"
#include "app/emulators/OwnFolder.h"
#include "app/settings/WholeFile.h"

namespace {

constexpr size_t MaxSettingsBytes = 1 << 20;
constexpr size_t MaxImages = 100000;  // a game folder pointed at a whole disk stops there
constexpr size_t MaxEntries = 1000000;

bool IsFolder(const std::string& Path) {
    struct stat Info {};
    return !Path.empty() && ::stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

void AddImage(const std::filesystem::path& File, std::vector<TDiscImage>& Images) {
    const std::string Path = File.string();
    if (IsDiscImage(Path)) Images.push_back({Path, DiscReadableHere(Path)});
}

void ListFolder(const std::string& Folder, bool Recursive, std::vector<TDiscImage>& Images) {
    namespace fs = std::filesystem;
    std::error_code Error;
    if (Recursive) {
        // A game folder pointed at a whole disk is walked only so far, images or not.
        size_t Seen = 0;
        for (fs::recursive_directory_iterator It(Folder, fs::directory_options::skip_permission_denied, Error), End;
             !Error && It != End && Images.size() < MaxImages && ++Seen <= MaxEntries; It.increment(Error)) {
            if (It->is_regular_file(Error)) AddImage(It->path(), Images);
        }
    } else {
        for (fs::directory_iterator It(Folder, Error), End; !Error && It != End && Images.size() < MaxImages;
             It.increment(Error)) {
            if (It->is_regular_file(Error)) AddImage(It->path(), Images);
        }
    }
}

}  // namespace

TDuckStationHome FindDuckStationHome(const std::string& Named, const std::string& XdgDataHome, const std::string& Home) {
    if (!Named.empty()) {
        if (std::string Refusal = FolderRefusal(Named); !Refusal.empty()) return {{}, Refusal};
        return {Named, {}};
    }
    std::vector<std::string> Places;
    if (!XdgDataHome.empty()) Places.push_back(XdgDataHome + "/duckstation");
    if (!Home.empty()) {
        Places.push_back(Home + "/.local/share/duckstation");
        Places.push_back(Home + "/.var/app/org.duckstation.DuckStation/data/duckstation");
    }
    const auto Found = std::find_if(Places.begin(), Places.end(), IsFolder);
    if (Found == Places.end()) {
        std::string Error = "DuckStation's data folder was not found (looked at";
        for (const std::string& Place : Places) Error += " " + Place;
        return {{}, Error + "); name it with --duckstation-dir DIR"};
    }
    if (std::string Refusal = FolderRefusal(*Found); !Refusal.empty()) return {{}, Refusal};
    return {*Found, {}};
}

std::vector<TDiscImage> DuckStationDiscs(const std::string& Folder) {
    // Read as every file of the player's is: a FIFO or a device under its name never holds us.
    const std::string Text = ReadWholeFile(AT_FDCWD, Folder + "/settings.ini", MaxSettingsBytes).Bytes;
    std::vector<TDiscImage> Images;
    std::set<std::string> Seen;
    for (const TIniLine& Line : ReadIniLines(Text)) {
        if (Line.Section != "GameList" || Line.Value.empty()) continue;
        const bool Recursive = Line.Key == "RecursivePaths";
        if ((Recursive || Line.Key == "Paths") && Seen.insert(Line.Key + '\n' + Line.Value).second)
            ListFolder(Line.Value, Recursive, Images);
    }
    std::sort(Images.begin(), Images.end(), [](const TDiscImage& A, const TDiscImage& B) { return A.Path < B.Path; });
    Images.erase(std::unique(Images.begin(), Images.end(), [](const TDiscImage& A, const TDiscImage& B) { return A.Path == B.Path; }),
                 Images.end());
    return Images;
}
