#pragma once
// Codes sent where an emulator looks for them: RetroArch's cheats folders for the player's content
// of a game, DuckStation's cheats and game settings for the serial of the game's disc. The windows
// and the command line share it: the player's content is matched to the club's games here, and
// what was written, and which games were left out and why, is said here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/emulators/RetroArchConfig.h"
#include "app/emulators/RetroArchPlaylists.h"
#include "app/emulators/RetroArchTargets.h"
#include "app/emulators/TitleMatch.h"
#include "codes/Code.h"

enum class TEmulator : uint8_t { RetroArch, DuckStation };

// "RetroArch", "DuckStation".
std::string_view EmulatorName(TEmulator Emulator);
// "retroarch", "duckstation" (letter case ignored); none for any other name.
std::optional<TEmulator> EmulatorNamed(std::string_view Name);

// Where the emulators are looked for: the places the player names (empty: look where each
// emulator keeps its folders) and the environment's.
struct TEmulatorPlaces {
    std::string RetroArchConfig;  // retroarch.cfg
    std::string RetroArchDir;     // RetroArch's own folder, for a ":" in its configuration
    std::string DuckStationDir;   // DuckStation's data folder
    std::string Home;             // $HOME
    std::string XdgConfigHome;    // empty when unset
    std::string XdgDataHome;
    // HOME, XDG_CONFIG_HOME and XDG_DATA_HOME from the process's environment; no place named.
    static TEmulatorPlaces FromEnvironment();
};

// A content file of the player's (RetroArch) or a disc image (DuckStation) a game's codes can go
// with.
struct TContent {
    std::string Path;
    std::string Title;     // as the playlist's label or the file's name says it
    std::string Core;      // RetroArch: the core the playlist names, "DETECT" for any
    TPlaylistEntry Entry;  // RetroArch: the playlist's entry (made up for a file named)
    bool operator==(const TContent&) const = default;
};

struct TContentMatches {
    std::vector<TContent> Exact;  // the same title once case, tags and the like are set aside
    std::vector<TContent> Near;   // titles sharing words with the game's, nearest first
};

// What a sending did, over one game or many.
struct TSendResult {
    std::vector<std::string> Written;    // every file written, with its folders
    std::vector<std::string> Unchanged;  // cheat files that held every code already
    std::vector<std::string> LeftOut;    // "GAME: why", for each game or content that failed
    int Games = 0;                       // games whose codes are now where the emulator looks
    int GamesLeftOut = 0;                // games whose codes went nowhere
    // "GAME: why" for games sent where the player must load them: no core of the console is
    // installed to take a content whose core is left to RetroArch to choose.
    std::vector<std::string> Notes;
    int Failures = 0;                    // contents a file could not be written for, and refusals
    int Codes = 0;                       // their codes
};

class TCodeSender {
public:
    // The most near titles a game is offered.
    static constexpr size_t MostNear = 5;

    // Finds Emulator's folders from Places and reads the player's content of Console.
    TCodeSender(TEmulator Emulator, TCodeGrammar Console, const TEmulatorPlaces& Places);

    // Why nothing can be sent: the emulator's folders not found, unreadable or not the player's
    // own, or Console not one the emulator runs. Empty when codes can be sent.
    const std::string& Refusal() const { return FRefusal; }
    // Playlists or folders of content that could not be read, "FILE: why"; the rest is used.
    const std::vector<std::string>& Problems() const { return FProblems; }
    TEmulator Emulator() const { return FEmulator; }
    // The folder written into: RetroArch's cheats folder, or DuckStation's data folder.
    const std::string& Folder() const { return FFolder; }

    // The player's content that is Game, and that may be.
    TContentMatches Matches(std::string_view Game) const;
    // Only the content that is Game: Matches' Exact.
    std::vector<TContent> Exact(std::string_view Game) const;
    // The content file or disc image at Path, as the player names it.
    TContent Named(const std::string& Path) const;

    // Writes Codes of Game for each of To (an empty Codes or To leaves the game out, saying why);
    // with Enable, DuckStation turns them on in the game's settings. Adds to Result.
    void Send(const std::string& Game, const std::vector<TContent>& To,
              const std::vector<TCode>& Codes, bool Enable, TSendResult& Result) const;

    // Why a game whose Matches are these has nothing exact to go with: "no content of this title
    // in RetroArch's playlists (nearest: A, B)".
    std::string NoMatch(const TContentMatches& Matches) const;

private:
    void FindRetroArch(TCodeGrammar Console, const TEmulatorPlaces& Places);
    void FindDuckStation(TCodeGrammar Console, const TEmulatorPlaces& Places);
    // Writes for one content; false with Why when nothing could be written for it.
    bool SendTo(const TContent& To, const std::vector<TCode>& Codes, bool Enable,
                TSendResult& Result, std::string& Why, std::string& Note) const;

    TEmulator FEmulator;
    TCodeGrammar FConsole;
    std::string FRefusal;
    std::vector<std::string> FProblems;
    std::string FFolder;
    TRetroArchFolders FRetroArch;
    std::vector<TRetroArchCore> FCores;
    std::vector<TContent> FContent;
    std::optional<TTitleIndex> FTitles;  // FContent's titles
};

// "Sent 12 codes of 3 games to RetroArch: 6 files written; 2 games left out" ("1 code", ...; "1
// already held them" when some files did; nothing but "Sent no codes to DuckStation" when none).
std::string SendSummary(const TSendResult& Result, TEmulator Emulator);
