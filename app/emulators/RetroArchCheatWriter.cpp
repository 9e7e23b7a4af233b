#include "app/emulators/RetroArchCheatWriter.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <set>

#include "app/emulators/OwnFolder.h"
#include "app/emulators/RetroArchFile.h"
#include "app/settings/WholeFile.h"
#include "codes/CheatFormats.h"

namespace {

constexpr size_t KCheatFileLimit = 16 * 1024 * 1024;
constexpr mode_t KFileMode = 0644;
constexpr mode_t KFolderMode = 0755;

// One cheat of a file: its keys without the "cheatN_" prefix, in their order.
using TCheat = std::vector<TConfigLine>;

struct TCheatFile {
    std::vector<TConfigLine> Others;  // keys that are neither the count nor a cheat's
    std::vector<TCheat> Cheats;
};

// N of "cheatN_rest" and the rest; false for every other key.
bool CheatKey(const std::string& Key, size_t& Index, std::string& Rest) {
    if (Key.rfind("cheat", 0) != 0) return false;
    size_t K = 5;
    Index = 0;
    // At most 7 digits: an index past any count RetroArch would read is no cheat's.
    while (K < Key.size() && Key[K] >= '0' && Key[K] <= '9' && K < 12) Index = Index * 10 + static_cast<size_t>(Key[K++] - '0');
    if (K == 5 || K >= Key.size() || Key[K] != '_') return false;
    Rest = Key.substr(K + 1);
    return !Rest.empty();
}

// RetroArch reads cheats 0 to count - 1. Keys of a cheat past the count, which it never reads,
// would clash with the renumbered ones and stay only in the .bak; other keys are kept.
TCheatFile ReadCheatFile(std::string_view Bytes) {
    const std::vector<TConfigLine> Lines = ParseConfig(Bytes);
    const TConfigLine* CountLine = FindConfigKey(Lines, "cheats");
    size_t Count = 0;
    if (CountLine) {
        for (char C : CountLine->Value) {
            if (C < '0' || C > '9' || Count > 100000) break;
            Count = Count * 10 + static_cast<size_t>(C - '0');
        }
    }
    TCheatFile File;
    std::map<size_t, TCheat> ByIndex;
    for (const TConfigLine& Line : Lines) {
        size_t Index = 0;
        std::string Rest;
        if (Line.Key == "cheats") continue;
        if (CheatKey(Line.Key, Index, Rest)) {
            // Without a count RetroArch reads none of them, but they are the player's: kept.
            if (Index < Count || !CountLine) ByIndex[Index].push_back({Rest, Line.Value, Line.Quoted});
        } else {
            File.Others.push_back(Line);
        }
    }
    for (auto& [Index, Cheat] : ByIndex) File.Cheats.push_back(std::move(Cheat));
    return File;
}

// A cheat's lines as compared: upper case, one "+" between lines, no blanks.
std::string CodeOf(const TCheat& Cheat) {
    for (const TConfigLine& Line : Cheat) {
        if (Line.Key != "code") continue;
        std::string Out;
        for (char C : Line.Value) {
            if (C == ' ' || C == '\t') continue;
            Out += (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C;
        }
        return Out;
    }
    return {};
}

// Sets the cheat's enable key to true; whether it was not already.
bool TurnOn(TCheat& Cheat) {
    for (TConfigLine& Line : Cheat) {
        if (Line.Key != "enable") continue;
        if (Line.Value == "true") return false;
        Line.Value = "true";
        return true;
    }
    Cheat.push_back({"enable", "true", false});
    return true;
}

std::string LineText(const std::string& Key, const TConfigLine& Line) {
    return Key + " = " + (Line.Quoted ? "\"" + Line.Value + "\"" : Line.Value) + "\n";
}

std::string FolderPart(const std::string& Target) {
    const size_t Slash = Target.rfind('/');
    return Slash == std::string::npos ? std::string() : Target.substr(0, Slash);
}

struct TPlanned {
    std::string Folder;  // full path
    std::string Name;
    bool HadFile = false;
    std::string Old;
    std::string New;
};

std::string WriteError(const std::string& Path, const TWholeFileWrite& Write) {
    return Write.Error == 0 ? std::string() : Path + ": " + SystemReason(Write.Error);
}

std::string WritePlanned(const TPlanned& Plan) {
    if (!PathExists(Plan.Folder) && ::mkdir(Plan.Folder.c_str(), KFolderMode) != 0 && errno != EEXIST)
        return Plan.Folder + ": " + SystemReason(errno);
    TFd Folder(::open(Plan.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!Folder.Valid()) return Plan.Folder + ": " + SystemReason(errno);
    const std::string Path = Plan.Folder + "/" + Plan.Name;
    if (Plan.HadFile) {
        const std::string Error = WriteError(Path + ".bak", WriteWholeFile(Folder.Get(), Plan.Name + ".bak", Plan.Old, KFileMode));
        if (!Error.empty()) return Error;
    }
    return WriteError(Path, WriteWholeFile(Folder.Get(), Plan.Name, Plan.New, KFileMode));
}

}  // namespace

std::string MergeRetroArchCheats(std::string_view Theirs, const std::vector<TCode>& Codes,
                                 size_t& Added, bool Enable) {
    TCheatFile File = ReadCheatFile(Theirs);
    std::set<std::string> Known;
    for (const TCheat& Cheat : File.Cheats) Known.insert(CodeOf(Cheat));
    Added = 0;
    const size_t TheirCount = File.Cheats.size();
    std::set<std::string> Ours;
    if (!Codes.empty()) {  // CheatFile needs a code
        for (TCheat& Cheat : ReadCheatFile(CheatFile(Codes, TCheatFormat::RetroArch)).Cheats) {
            Ours.insert(CodeOf(Cheat));
            if (!Known.insert(CodeOf(Cheat)).second) continue;
            File.Cheats.push_back(std::move(Cheat));
            ++Added;
        }
    }
    if (Enable)
        for (size_t K = 0; K < File.Cheats.size(); ++K)
            if (Ours.count(CodeOf(File.Cheats[K])) && TurnOn(File.Cheats[K]) && K < TheirCount) ++Added;
    std::string Out = "cheats = " + std::to_string(File.Cheats.size()) + "\n";
    for (const TConfigLine& Line : File.Others) Out += LineText(Line.Key, Line);
    for (size_t K = 0; K < File.Cheats.size(); ++K) {
        Out += "\n";
        for (const TConfigLine& Line : File.Cheats[K]) Out += LineText("cheat" + std::to_string(K) + "_" + Line.Key, Line);
    }
    return Out;
}

TRetroArchInstall InstallRetroArchCheats(const std::string& CheatsFolder,
                                         const std::vector<std::string>& Targets,
                                         const std::vector<TCode>& Codes, bool Enable) {
    TRetroArchInstall Install;
    if (Codes.empty()) {
        // RetroArch refuses a cheat file of no codes; there is nothing to add to one either.
        Install.Error = "no codes to write";
        return Install;
    }
    if (std::string Error = FolderRefusal(CheatsFolder); !Error.empty()) {
        Install.Error = std::move(Error);
        return Install;
    }
    // Everything is read and checked before the first file is written.
    std::vector<TPlanned> Plans;
    for (const std::string& Target : Targets) {
        TPlanned Plan;
        const std::string Sub = FolderPart(Target);
        Plan.Folder = Sub.empty() ? CheatsFolder : CheatsFolder + "/" + Sub;
        Plan.Name = Target.substr(Target.rfind('/') + 1);
        if (PathExists(Plan.Folder)) {
            if (std::string Error = FolderRefusal(Plan.Folder); !Error.empty()) {
                Install.Error = std::move(Error);
                return Install;
            }
        }
        const std::string Path = Plan.Folder + "/" + Plan.Name;
        Plan.HadFile = PathExists(Path);
        if (Plan.HadFile) {
            TFileRead Read = ReadSmallFile(Path, KCheatFileLimit);
            if (!Read.Error.empty()) {
                Install.Error = std::move(Read.Error);
                return Install;
            }
            Plan.Old = std::move(Read.Bytes);
        }
        size_t Added = 0;
        Plan.New = MergeRetroArchCheats(Plan.Old, Codes, Added, Enable);
        if (Plan.HadFile && Added == 0) {
            Install.Unchanged.push_back(Path);
            continue;
        }
        Plans.push_back(std::move(Plan));
    }
    for (const TPlanned& Plan : Plans) {
        if (std::string Error = WritePlanned(Plan); !Error.empty()) {
            Install.Error = std::move(Error);
            return Install;
        }
        if (Plan.HadFile) Install.Written.push_back(Plan.Folder + "/" + Plan.Name + ".bak");
        Install.Written.push_back(Plan.Folder + "/" + Plan.Name);
    }
    return Install;
}
