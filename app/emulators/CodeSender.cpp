/*
 * Finds where one emulator keeps its cheats and which games it holds, then writes a game's codes
 * there as cheat files. The constructor fills the emulator's folder, its content list and a title
 * index over that list, or sets FRefusal when the emulator or its folder cannot be used; FProblems
 * gathers what was skipped without refusing. Exact and Matches look a game's name up in that
 * index, and Send writes the codes to each matched content through SendTo, adding files, notes and
 * failures to a TSendResult that SendSummary turns into one line. A refusal set at construction
 * makes every Send leave its game out.
 */
#include "app/emulators/CodeSender.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <QProcessEnvironment>
#include <algorithm>
#include <cerrno>
#include <set>

#include "app/emulators/DuckStationCheats.h"
#include "app/emulators/DuckStationDisc.h"
#include "app/emulators/DuckStationHome.h"
#include "app/emulators/RetroArchCheatWriter.h"
#include "app/emulators/OwnFolder.h"
#include "app/emulators/RetroArchFile.h"
#include "app/settings/WholeFile.h"
#include "core/Text.h"

namespace {

// "1 code", "2 codes".
std::string Counted(size_t Count, const char* Thing) {
    // A count of 1 takes the singular and any other the plural: Counted(0, "game") gives "0
    // games".
    return std::to_string(Count) + " " + Thing + (Count == 1 ? "" : "s");
}

std::string ParentOf(const std::string& Path) {
    // Trailing slashes are skipped before the last slash is sought, so "/a/b/" gives "/a"; "a"
    // gives ".", "/a" gives "/", and an empty path or one of slashes only gives ".".
    const size_t Slash = Path.find_last_not_of('/') == std::string::npos
                             ? std::string::npos
                             : Path.rfind('/', Path.find_last_not_of('/'));
    if (Slash == std::string::npos) return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// A file's name without its folder and its last extension: what the player's file calls the game.
std::string FileTitle(const std::string& Path) {
    // "/games/Crash.Team.cue" gives "Crash.Team": only the last extension goes, and a name without
    // a dot stays whole.
    return QFileInfo(QString::fromStdString(Path)).completeBaseName().toStdString();
}

// "cue", "bin": the file's last extension in lower case.
std::string SuffixOf(const std::string& Path) {
    // A name without a dot gives an empty suffix, which is neither "cue" nor a raw track's.
    return LowerCase(QFileInfo(QString::fromStdString(Path)).suffix().toStdString());
}

// The suffix is lowered first, so "TRACK.BIN" counts as a raw track too.
bool RawTrack(const std::string& Path) {
    const std::string Suffix = SuffixOf(Path);
    return Suffix == "bin" || Suffix == "img";
}

// An entry without a label takes its title from its path's base name, and one with no core name
// keeps "DETECT" as its core, as one naming "DETECT" does.
TContent ContentOf(const TPlaylistEntry& Entry) {
    TContent Content;
    Content.Path = Entry.Path;
    Content.Title = Entry.Label.empty() ? ContentBaseName(Entry.Path) : Entry.Label;
    Content.Core = Entry.CoreName.empty() || Entry.CoreName == "DETECT" ? "DETECT" : Entry.CoreName;
    Content.Entry = Entry;
    return Content;
}

}  // namespace

// Any value other than RetroArch names DuckStation.
std::string_view EmulatorName(TEmulator Emulator) {
    return Emulator == TEmulator::RetroArch ? "RetroArch" : "DuckStation";
}

std::optional<TEmulator> EmulatorNamed(std::string_view Name) {
    // Case is ignored, so "RETROARCH" and "retroarch" both give RetroArch; any other name gives
    // nothing.
    const std::string Lower = LowerCase(std::string(Name));
    if (Lower == "retroarch") return TEmulator::RetroArch;
    if (Lower == "duckstation") return TEmulator::DuckStation;
    return std::nullopt;
}

TEmulatorPlaces TEmulatorPlaces::FromEnvironment() {
    // Only the home and XDG folders come from the environment, an unset variable giving an empty
    // string; the emulator folders and config path keep their defaults.
    const QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    TEmulatorPlaces Places;
    Places.Home = Environment.value("HOME").toStdString();
    Places.XdgConfigHome = Environment.value("XDG_CONFIG_HOME").toStdString();
    Places.XdgDataHome = Environment.value("XDG_DATA_HOME").toStdString();
    return Places;
}

TCodeSender::TCodeSender(TEmulator Emulator, TCodeGrammar Console, const TEmulatorPlaces& Places)
    : FEmulator(Emulator), FConsole(Console) {
    // Either finder fills FContent only when it sets no refusal, so a refused sender has no
    // content.
    if (Emulator == TEmulator::RetroArch)
        FindRetroArch(Console, Places);
    else
        FindDuckStation(Console, Places);
    // The index is built even for a refused sender, over no titles, and titles go in FContent's
    // order, so the positions it returns index FContent.
    std::vector<std::string> Titles;
    for (const TContent& Content : FContent) Titles.push_back(Content.Title);
    FTitles.emplace(Titles);
}

void TCodeSender::FindRetroArch(TCodeGrammar Console, const TEmulatorPlaces& Places) {
    TRetroArchPlace Place;
    Place.Home = Places.Home;
    Place.XdgConfigHome = Places.XdgConfigHome;
    Place.ExecutableDir = Places.RetroArchDir;
    const TRetroArchConfig Config = FindRetroArchConfig(Places.RetroArchConfig, Place);
    // A config that cannot be found or read refuses the sender outright; nothing further is looked
    // at.
    if (!Config.Error.empty()) {
        FRefusal = Config.Error;
        return;
    }
    FRetroArch = Config.Folders;
    FFolder = FRetroArch.Cheats;
    // A RetroArch that never fetched the bundled cheats has no cheats folder yet: it is made on
    // sending, in a folder of the player's own.
    const std::string Own = PathExists(FFolder) ? FFolder : ParentOf(FFolder);
    // A non-empty refusal stops here; when the parent was the one checked, the message names the
    // cheats folder that cannot be made.
    if (std::string Error = FolderRefusal(Own); !Error.empty()) {
        FRefusal = Own == FFolder ? Error : "RetroArch's cheats folder " + FFolder + " cannot be made: " + Error;
        return;
    }
    TConsoleContent Content = ContentForConsole(FRetroArch.Playlists, Console);
    // Playlist errors and skipped entries are problems, not a refusal: the content found still
    // counts.
    if (!Content.Error.empty()) FProblems.push_back(Content.Error);
    FProblems.insert(FProblems.end(), Content.Skipped.begin(), Content.Skipped.end());
    for (const TPlaylistEntry& Entry : Content.Entries) FContent.push_back(ContentOf(Entry));
    TInstalledCores Cores = InstalledCores(FRetroArch.Info, FRetroArch.Cores, Console);
    // Cores installed by hand often keep their .info files beside them, wherever the info
    // folder is said to be.
    if (Cores.Cores.empty() && FRetroArch.Info != FRetroArch.Cores) {
        TInstalledCores Beside = InstalledCores(FRetroArch.Cores, FRetroArch.Cores, Console);
        if (!Beside.Cores.empty()) {
            Cores = std::move(Beside);
            // Info follows the cores folder only when the search beside the cores found some, so
            // SendTo reads .info files from where they were found.
            FRetroArch.Info = FRetroArch.Cores;
        }
    }
    // A core-listing error is a problem as well; FCores may end empty.
    if (!Cores.Error.empty()) FProblems.push_back(Cores.Error);
    FCores = std::move(Cores.Cores);
}

void TCodeSender::FindDuckStation(TCodeGrammar Console, const TEmulatorPlaces& Places) {
    // Any console other than PlayStation is refused before any folder is searched.
    if (Console != TCodeGrammar::PlayStation) {
        FRefusal = "DuckStation runs only Sony Playstation games";
        return;
    }
    const TDuckStationHome Home = FindDuckStationHome(Places.DuckStationDir, Places.XdgDataHome, Places.Home);
    if (!Home.Error.empty()) {
        FRefusal = Home.Error;
        return;
    }
    FFolder = Home.Folder;
    const std::vector<TDiscImage> Discs = DuckStationDiscs(FFolder);
    // A .cue names its tracks: the game is its cue sheet, not each of its .bin files as well.
    std::set<std::string> Cued;
    // The key joins folder and normalized title with a newline: with "/g/Crash.cue" present,
    // "/g/Crash.bin" is skipped, while "/h/Crash.bin" stays as a game.
    for (const TDiscImage& Disc : Discs)
        if (SuffixOf(Disc.Path) == "cue")
            Cued.insert(ParentOf(Disc.Path) + "\n" + NormalTitle(FileTitle(Disc.Path)));
    for (const TDiscImage& Disc : Discs) {
        // A .bin or .img without a cue sheet of the same title in its folder is kept as a game of
        // its own.
        if (RawTrack(Disc.Path) && Cued.count(ParentOf(Disc.Path) + "\n" + NormalTitle(FileTitle(Disc.Path))))
            continue;
        TContent Content;
        Content.Path = Disc.Path;
        Content.Title = FileTitle(Disc.Path);
        FContent.push_back(std::move(Content));
    }
}

std::vector<TContent> TCodeSender::Exact(std::string_view Game) const {
    std::vector<TContent> Found;
    // Each matching content is copied out in the order the index returns its positions.
    for (const size_t K : FTitles->Same(Game)) Found.push_back(FContent[K]);
    return Found;
}

TContentMatches TCodeSender::Matches(std::string_view Game) const {
    TContentMatches Found;
    const std::vector<size_t> Same = FTitles->Same(Game);
    const std::set<size_t> Exact(Same.begin(), Same.end());
    for (const size_t K : Same) Found.Exact.push_back(FContent[K]);
    // Nearest is asked for MostNear plus the exact count because the exact ones may come back
    // among them; skipping them leaves up to MostNear others, e.g. if MostNear were 3 with 2
    // exact, 5 are asked for and at most 3 kept.
    for (const size_t K : FTitles->Nearest(Game, MostNear + Exact.size()))
        if (!Exact.count(K) && Found.Near.size() < MostNear) Found.Near.push_back(FContent[K]);
    return Found;
}

TContent TCodeSender::Named(const std::string& Path) const {
    // Paths are compared as absolute paths, so a relative path still finds content listed by its
    // absolute one.
    const QString Wanted = QFileInfo(QString::fromStdString(Path)).absoluteFilePath();
    for (const TContent& Content : FContent)
        if (QFileInfo(QString::fromStdString(Content.Path)).absoluteFilePath() == Wanted) return Content;
    // Content not in the list is still returned: for DuckStation with the file's title, for
    // RetroArch as an entry whose core name and core path are "DETECT".
    if (FEmulator == TEmulator::DuckStation) return {Path, FileTitle(Path), {}, {}};
    TPlaylistEntry Entry;
    Entry.Path = Path;
    Entry.CorePath = "DETECT";
    Entry.CoreName = "DETECT";
    return ContentOf(Entry);
}

std::string TCodeSender::NoMatch(const TContentMatches& Matches) const {
    std::string Why = FEmulator == TEmulator::RetroArch
                          ? "no content of this title in RetroArch's playlists"
                          : "no disc image of this title in DuckStation's game folders";
    // Nearest titles follow in Near's order, as "(nearest: Tekken 2, Tekken 3)"; with none, the
    // reason has no parentheses.
    for (const TContent& Near : Matches.Near)
        Why += (&Near == &Matches.Near.front() ? " (nearest: " : ", ") + Near.Title;
    return Why + (Matches.Near.empty() ? "" : ")");
}

void TCodeSender::Send(const std::string& Game, const std::vector<TContent>& To,
                       const std::vector<TCode>& Codes, bool Enable, TSendResult& Result) const {
    // Each game left out counts once in GamesLeftOut; a refusal also counts as a failure, while an
    // empty page or no match does not.
    const auto LeaveOut = [&](const std::string& Why) {
        Result.LeftOut.push_back(Game + ": " + Why);
        ++Result.GamesLeftOut;
    };
    if (!FRefusal.empty()) {
        ++Result.Failures;
        return LeaveOut(FRefusal);
    }
    if (Codes.empty()) return LeaveOut("no codes on its page");
    // Matches is run again here only to name the nearest titles in the reason.
    if (To.empty()) return LeaveOut(NoMatch(Matches(Game)));
    bool Sent = false;
    std::vector<std::string> Failed;
    // Every content is tried even after one fails; the game counts as sent when any one succeeds.
    for (const TContent& Content : To) {
        std::string Why, Note;
        if (SendTo(Content, Codes, Enable, Result, Why, Note))
            Sent = true;
        else
            Failed.push_back(Why);
        if (!Note.empty()) Result.Notes.push_back(Game + ": " + Note);
    }
    // Each failed content adds its reason and one failure even when the game went to another: two
    // discs, one failing, give one failure and one game sent.
    for (const std::string& Why : Failed) Result.LeftOut.push_back(Game + ": " + Why);
    Result.Failures += static_cast<int>(Failed.size());
    if (!Sent) {
        ++Result.GamesLeftOut;
        return;
    }
    ++Result.Games;
    // Codes count once per game, however many contents received them.
    Result.Codes += static_cast<int>(Codes.size());
}

bool TCodeSender::SendTo(const TContent& To, const std::vector<TCode>& Codes, bool Enable,
                         TSendResult& Result, std::string& Why, std::string& Note) const {
    if (FEmulator == TEmulator::DuckStation) {
        // The cheats are written for the disc's serial, so a disc whose serial cannot be read
        // fails before anything is written.
        const TDiscSerial Serial = ReadDiscSerial(To.Path);
        if (!Serial.Error.empty()) {
            Why = Serial.Error;
            return false;
        }
        TDuckStationInstall Install = InstallDuckStationCheats(FFolder, Serial.Serial, Codes, Enable);
        // Files written or found unchanged are recorded even when the install also reports an
        // error.
        Result.Written.insert(Result.Written.end(), Install.Written.begin(), Install.Written.end());
        Result.Unchanged.insert(Result.Unchanged.end(), Install.Unchanged.begin(), Install.Unchanged.end());
        Why = Install.Error;
        return Install.Error.empty();
    }
    const std::vector<std::string> Targets = RetroArchTargets(To.Entry, FConsole, FCores, FRetroArch.Info);
    if (Targets.empty()) {
        Why = To.Path + ": its file name cannot name a cheat file";
        return false;
    }
    // A note, not a failure: the codes are still written to that one target.
    if (Targets.size() == 1)
        Note = "no core of this console is installed to run " + To.Path +
               ", so RetroArch applies no codes by itself; load them with Load Cheat File from " +
               Targets.front();
    // The cheats folder is made here, one level only, its parent having been checked at
    // construction; EEXIST is accepted in case it appeared after the check.
    if (!PathExists(FFolder) && ::mkdir(FFolder.c_str(), 0755) != 0 && errno != EEXIST) {
        Why = FFolder + ": " + SystemReason(errno);
        return false;
    }
    TRetroArchInstall Install = InstallRetroArchCheats(FFolder, Targets, Codes, Enable);
    Result.Written.insert(Result.Written.end(), Install.Written.begin(), Install.Written.end());
    Result.Unchanged.insert(Result.Unchanged.end(), Install.Unchanged.begin(), Install.Unchanged.end());
    Why = Install.Error;
    return Install.Error.empty();
}

// 12 codes to 2 games, 3 files written, 1 unchanged and 1 game left out give "Sent 12 codes of 2
// games to RetroArch: 3 files written, 1 already held them; 1 game left out"; with no game sent
// and 2 unchanged, "Sent no codes to DuckStation: 2 already held them".
std::string SendSummary(const TSendResult& Result, TEmulator Emulator) {
    const std::string To = " to " + std::string(EmulatorName(Emulator));
    std::string Text = Result.Games == 0
                           ? "Sent no codes" + To
                           : "Sent " + Counted(size_t(Result.Codes), "code") + " of " +
                                 Counted(size_t(Result.Games), "game") + To + ": " +
                                 Counted(Result.Written.size(), "file") + " written";
    if (!Result.Unchanged.empty())
        Text += (Result.Games == 0 ? ": " : ", ") + std::to_string(Result.Unchanged.size()) +
                " already held them";
    if (Result.GamesLeftOut > 0) Text += "; " + Counted(size_t(Result.GamesLeftOut), "game") + " left out";
    return Text;
}
