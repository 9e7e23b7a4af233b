#pragma once
#include <QProcessEnvironment>
#include <QStringList>
#include <string>
#include <vector>

#include "codes/CheatFormats.h"

// What the command line and the environment ask of one run, read before the application object
// exists: --help, --version and a refused value need no display and open no window.
struct TStartOptions {
    bool Start = false;      // open the windows; otherwise end at once with ExitStatus
    int ExitStatus = 0;      // 0 after --help and --version, 2 for a command line or value refused
    std::string Output;      // for the standard output: the help or the version
    std::string Error;       // for the standard error: one line naming what was refused
    bool ErrorFromEnvironment = false;  // the refused value came from a variable, not an option
    std::string ListServer;  // the servers for this run; empty keeps the built-in URL
    std::string ClubSite;
    std::string ListServerFrom;  // what chose them: "--list-server", "KELVARA_LIST_SERVER" or empty
    std::string ClubSiteFrom;
    bool Offline = false;    // --offline: no network access, offline copies only
    // --console C --export F --to DIR [--game NAME]...: codes exported without windows.
    bool Export = false;
    uint8_t ConsoleIndex = 0;               // by app/Consoles.h
    TCheatFormat Format = TCheatFormat::Text;
    std::string ExportTo;
    std::vector<std::string> Games;         // by their names in the list; none means every game
    // --console C --install retroarch|duckstation [--game NAME]... [--content FILE | --disc FILE]
    // [--enable]: codes written where the emulator (Format) looks for them, without windows.
    bool Install = false;
    std::string Content;          // the player's content file (RetroArch) or disc image (DuckStation)
    bool Enable = false;          // turn the codes on
    std::string RetroArchConfig;  // where the emulators are, when not where they keep them
    std::string RetroArchDir;
    std::string DuckStationDir;
    // --console C --search WORDS: the codes holding every word printed without windows.
    bool Search = false;
    std::string SearchWords;
    // --console C --check-page FILE|URL: a page checked as its maker checks it, without windows.
    bool Check = false;
    std::string CheckPage;
};

// Reads Arguments (the program's name first, as main receives them) and, beneath them,
// KELVARA_LIST_SERVER and KELVARA_CLUB_SITE from Environment; an empty variable counts as unset.
// The toolkit's own options (-platform, -style and the like) are let through for the application
// object to take.
TStartOptions ReadStartOptions(const QStringList& Arguments,
                               const QProcessEnvironment& Environment);

// What the program does first: reads its command line and environment, writes the help, the
// version or the refusal, reads the settings file (app/RunSettings.h) and points the servers
// where they were asked to point. Returns -1 when
// the program goes on to open its windows, else the status it ends with. A server variable's
// refusal, once on standard error, is also told to OnRefusedByEnvironment: the program with
// windows shows it on the desktop (ShowStartRefusalOnDesktop).
using TRefusedEvent = void (*)(int argc, char** argv, const QProcessEnvironment& Environment,
                               const std::string& Error);
int TakeStartOptions(int argc, char** argv, TRefusedEvent OnRefusedByEnvironment = nullptr);

// The export the command line asks for; null when the windows are to open.
const TStartOptions* CommandLineExport();

// The sending of codes to an emulator the command line asks for; null when the windows are to open.
const TStartOptions* CommandLineInstall();

// The search the command line asks for; null when the windows are to open.
const TStartOptions* CommandLineSearch();

// The page check the command line asks for; null when the windows are to open.
const TStartOptions* CommandLineCheck();

// Whether this run was asked to work offline (--offline); false until TakeStartOptions says so.
bool WorkOffline();
