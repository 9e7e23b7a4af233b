// Files are changed only by adding: theirs is kept as its bytes, and ours follow it. Each file is
// written beside its name and renamed over it; the one it replaces is kept as NAME.bak.
#include "app/emulators/DuckStationCheats.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>

#include "app/emulators/OwnFolder.h"
#include "app/emulators/DuckStationIni.h"
#include "app/settings/WholeFile.h"
#include "codes/CheatFormats.h"

namespace {

constexpr size_t MaxFileBytes = 4 << 20;

struct TSection {
    std::string Name;
    std::vector<std::string> Lines;  // the code's own lines, settings and comments left out
};

// The code lines of each section, read apart from Sections' heads: lines that are neither heads,
// settings, comments nor blank.
std::vector<TSection> CodeSections(std::string_view Text) {
    std::vector<TSection> Out;
    while (!Text.empty()) {
        const size_t End = Text.find('\n');
        const std::string Line = TrimBlanks(Text.substr(0, End));
        Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
        if (Line.size() >= 2 && Line.front() == '[' && Line.back() == ']') {
            Out.push_back({TrimBlanks(std::string_view(Line).substr(1, Line.size() - 2)), {}});
        } else if (!Out.empty() && !Line.empty() && Line[0] != ';' && Line[0] != '#' &&
                   Line.find('=') == std::string::npos) {
            Out.back().Lines.push_back(Line);
        }
    }
    return Out;
}

// Our section's text with its head renamed.
std::string Renamed(std::string_view Block, const std::string& Name) {
    const size_t End = Block.find('\n');
    return "[" + Name + "]" + std::string(End == std::string_view::npos ? std::string_view() : Block.substr(End));
}

// Our file's sections as text, one per code, in order.
std::vector<std::string> Blocks(std::string_view Ours) {
    std::vector<std::string> Out;
    size_t At = 0;
    while (At < Ours.size()) {
        size_t Next = Ours.find("\n[", At);
        Next = Next == std::string_view::npos ? Ours.size() : Next + 1;
        if (Ours[At] == '[') Out.emplace_back(Ours.substr(At, Next - At));
        At = Next;
    }
    return Out;
}

// The line end of the file's first line, which lines we add take.
std::string_view LineEnd(std::string_view Text) {
    const size_t End = Text.find('\n');
    return End != std::string_view::npos && End > 0 && Text[End - 1] == '\r' ? "\r\n" : "\n";
}

std::string WithLineEnds(std::string Text, std::string_view End) {
    if (End == "\n") return Text;
    std::string Out;
    for (char C : Text) {
        if (C == '\n') Out += End;
        else Out += C;
    }
    return Out;
}

void EndLine(std::string& Text, std::string_view End) {
    if (!Text.empty() && Text.back() != '\n') Text += End;
}

}  // namespace

TCheatMerge MergeDuckStationCheats(std::string_view Theirs, std::string_view Ours) {
    const std::vector<TSection> Their = CodeSections(Theirs);
    std::set<std::string> Taken;
    for (const TSection& Section : Their) Taken.insert(Section.Name);
    TCheatMerge Merge{std::string(Theirs), {}};
    std::string Added;
    const std::vector<std::string> OurBlocks = Blocks(Ours);
    const std::vector<TSection> Our = CodeSections(Ours);
    for (size_t K = 0; K < Our.size() && K < OurBlocks.size(); ++K) {
        const auto Same = std::find_if(Their.begin(), Their.end(), [&](const TSection& S) { return S.Lines == Our[K].Lines; });
        if (Same != Their.end()) {
            Merge.Names.push_back(Same->Name);
            continue;
        }
        std::string Name = Our[K].Name;
        for (int Number = 2; Taken.count(Name) != 0; ++Number) Name = Our[K].Name + " (" + std::to_string(Number) + ")";
        Taken.insert(Name);
        Merge.Names.push_back(Name);
        std::string Block = Renamed(OurBlocks[K], Name);
        Block.erase(Block.find_last_not_of('\n') + 1);
        Block += '\n';
        if (!Added.empty() || !Merge.File.empty()) Added += '\n';
        Added += Block;
    }
    if (!Added.empty()) {
        const std::string_view End = LineEnd(Theirs);
        EndLine(Merge.File, End);
        Merge.File += WithLineEnds(Added, End);
    }
    return Merge;
}

std::string EnableDuckStationCheats(std::string_view GameSettings, const std::vector<std::string>& Names) {
    const std::vector<TIniLine> Lines = ReadIniLines(GameSettings);
    const std::string_view End = LineEnd(GameSettings);
    std::set<std::string> Enabled;
    std::optional<size_t> Head, Last, EnableLine;  // line numbers in the [Cheats] section
    for (size_t K = 0; K < Lines.size(); ++K) {
        if (Lines[K].Section != "Cheats") continue;
        if (Lines[K].Head && !Head) Head = K;
        if (!Lines[K].Key.empty()) Last = K;
        if (Lines[K].Key == "Enable") Enabled.insert(Lines[K].Value);
        if (Lines[K].Key == "EnableCheats" && !EnableLine) EnableLine = K;
    }
    std::string Ours;
    if (!EnableLine || Lines[*EnableLine].Value != "true") Ours += "EnableCheats = true\n";
    for (const std::string& Name : Names) {
        if (Enabled.insert(Name).second) Ours += "Enable = " + Name + "\n";
    }
    Ours = WithLineEnds(Ours, End);
    // Original lines with their own ends; ours go after the section's last setting (or its head).
    std::string Out;
    size_t At = 0;
    const std::optional<size_t> After = Last ? Last : Head;
    for (size_t K = 0; K < Lines.size(); ++K) {
        const size_t Next = GameSettings.find('\n', At);
        const size_t Stop = Next == std::string_view::npos ? GameSettings.size() : Next + 1;
        std::string Line(GameSettings.substr(At, Stop - At));
        At = Stop;
        // "EnableCheats = false" gives way to ours, added with the rest.
        if (!EnableLine || K != *EnableLine || Lines[K].Value == "true") Out += Line;
        if (After && K == *After) {
            EndLine(Out, End);
            Out += Ours;
        }
    }
    if (!Head) {
        EndLine(Out, End);
        if (!Out.empty()) Out += End;
        Out += "[Cheats]";
        Out += End;
        Out += Ours;
    }
    return Out;
}

namespace {

TFd OpenFolder(int At, const std::string& Name) {
    // A folder may be a link (a data folder moved to another disk): what it leads to is checked.
    return TFd(::openat(At, Name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The folder Name in Home, made when missing.
TFd SubFolder(int Home, const std::string& Name, std::string& Error, const std::string& Path) {
    if (::mkdirat(Home, Name.c_str(), 0777) != 0 && errno != EEXIST) {
        Error = Path + ": " + SystemReason(errno);
        return {};
    }
    TFd Folder = OpenFolder(Home, Name);
    struct stat Info {};
    if (!Folder.Valid() || ::fstat(Folder.Get(), &Info) != 0) {
        Error = Path + ": " + SystemReason(errno);
        return {};
    }
    if (Error = OwnerRefusal(Path, Info.st_uid); !Error.empty()) return {};
    return Folder;
}

// The file's bytes; nothing when it is missing; an error for any other failure or a file too long.
std::optional<std::string> ReadExisting(int Folder, const std::string& Name, std::string& Error, const std::string& Path) {
    TWholeFileRead File = ReadWholeFile(Folder, Name, MaxFileBytes, false);
    switch (File.Outcome) {
    case TWholeFileRead::Read: return std::move(File.Bytes);
    case TWholeFileRead::Missing: break;
    case TWholeFileRead::NotAFile: Error = Path + ": not a file"; break;
    case TWholeFileRead::TooLong:
        Error = Path + ": longer than " + std::to_string(MaxFileBytes) + " bytes; left as it is";
        break;
    case TWholeFileRead::Failed: Error = Path + ": " + SystemReason(File.Error); break;
    }
    return std::nullopt;
}

// Writes New over Name, the old bytes kept first as Name.bak; nothing when New is the file as it is.
bool Replace(int Folder, const std::string& Name, const std::optional<std::string>& Old, const std::string& New,
             const std::string& Path, TDuckStationInstall& Result) {
    if (Old && *Old == New) {
        Result.Unchanged.push_back(Path);
        return true;
    }
    if (Old) {
        const TWholeFileWrite Bak = WriteWholeFile(Folder, Name + ".bak", *Old, 0666);
        if (Bak.Error != 0) {
            Result.Error = Path + ".bak: " + SystemReason(Bak.Error);
            return false;
        }
        Result.Written.push_back(Path + ".bak");
    }
    const TWholeFileWrite Write = WriteWholeFile(Folder, Name, New, 0666);
    if (Write.Error != 0) {
        Result.Error = Path + ": " + SystemReason(Write.Error);
        return false;
    }
    Result.Written.push_back(Path);
    return true;
}

bool SafeSerial(const std::string& Serial) {
    return !Serial.empty() && Serial.size() <= 32 && Serial.front() != '-' &&
           std::all_of(Serial.begin(), Serial.end(), [](char C) { return (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '-'; });
}

// Home/Folder/Name (the folder made when missing) as Change makes it of the file's bytes ("" for
// no file); false when a step failed, with Result.Error saying which.
template <typename TChange>
bool ChangeFile(int Home, const std::string& HomePath, const std::string& Folder, const std::string& Name,
                TChange&& Change, TDuckStationInstall& Result) {
    const std::string FolderPath = HomePath + "/" + Folder, Path = FolderPath + "/" + Name;
    const TFd Into = SubFolder(Home, Folder, Result.Error, FolderPath);
    if (!Into.Valid()) return false;
    const std::optional<std::string> Old = ReadExisting(Into.Get(), Name, Result.Error, Path);
    if (!Result.Error.empty()) return false;
    return Replace(Into.Get(), Name, Old, Change(Old.value_or("")), Path, Result);
}

}  // namespace

TDuckStationInstall InstallDuckStationCheats(const std::string& Home, const std::string& Serial,
                                             const std::vector<TCode>& Codes, bool Enable) {
    TDuckStationInstall Result;
    if (!SafeSerial(Serial)) return {{}, {}, "\"" + Serial + "\" is not a disc serial such as SLUS-00594"};
    if (Codes.empty()) return {{}, {}, "there are no codes to send"};
    if (std::string Refusal = FolderRefusal(Home); !Refusal.empty()) return {{}, {}, Refusal};
    const TFd HomeFolder = OpenFolder(AT_FDCWD, Home);
    if (!HomeFolder.Valid()) return {{}, {}, Home + ": " + SystemReason(errno)};

    const std::string Ours = CheatFile(Codes, TCheatFormat::DuckStation);
    std::vector<std::string> Names;
    auto Merged = [&](const std::string& Theirs) {
        TCheatMerge Merge = MergeDuckStationCheats(Theirs, Ours);
        Names = std::move(Merge.Names);
        return Merge.File;
    };
    if (!ChangeFile(HomeFolder.Get(), Home, "cheats", Serial + ".cht", Merged, Result) || !Enable) return Result;
    auto Enabled = [&](const std::string& Settings) { return EnableDuckStationCheats(Settings, Names); };
    ChangeFile(HomeFolder.Get(), Home, "gamesettings", Serial + ".ini", Enabled, Result);
    return Result;
}
