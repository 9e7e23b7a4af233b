/*
 * Sends a console's codes to an emulator from the command line. The options pick the emulator and
 * the grammar, and a TCodeSender built on the emulator's folders first checks whether it can take
 * files at all; only then are the list and the pages fetched through TConsoleDownloads.
 * SendAllCodes writes each page's codes to the content chosen for that page. Failures, unknown
 * games, the copies note and stop reasons go to the standard error, while the report and the
 * summary go to the standard output. The exit status is built from all of these.
 */
#include "app/cli/CommandLineInstall.h"

#include <cstdio>

#include "app/cli/ConsoleDownloads.h"
#include "app/documents/LocalDocuments.h"
#include "app/emulators/SendAllCodes.h"
#include "app/emulators/SendReport.h"
#include "app/settings/Consoles.h"
#include "app/settings/StartOptions.h"
#include "text/TerminalText.h"

namespace {

// Starts from the places found in the environment; the three folder options are assigned
// unconditionally, so they always replace what the environment gave.
TEmulatorPlaces PlacesOf(const TStartOptions& Options) {
    TEmulatorPlaces Places = TEmulatorPlaces::FromEnvironment();
    Places.RetroArchConfig = Options.RetroArchConfig;
    Places.RetroArchDir = Options.RetroArchDir;
    Places.DuckStationDir = Options.DuckStationDir;
    return Places;
}

void SayLine(const std::string& Line) {
    std::printf("%s\n", ForTerminal(Line).c_str());
}

}  // namespace

int RunCommandLineInstall(const TStartOptions& Options) {
    const TEmulator Emulator =
        Options.Format == TCheatFormat::DuckStation ? TEmulator::DuckStation : TEmulator::RetroArch;
    // The same index picks the console in Consoles and the grammar, so this cast relies on
    // TCodeGrammar's values standing in the same order as Consoles.
    const auto Grammar = static_cast<TCodeGrammar>(Options.ConsoleIndex);
    const TCodeSender Sender(Emulator, Grammar, PlacesOf(Options));
    // A refusal ends the run with status 1 before anything is downloaded; problems alone are only
    // reported and the run goes on.
    if (!Sender.Refusal().empty()) {
        SayOnStandardError("Cannot send codes to " + std::string(EmulatorName(Emulator)) + ": " +
                           Sender.Refusal());
        return 1;
    }
    for (const std::string& Problem : Sender.Problems()) SayOnStandardError(Problem);

    TLocalDocuments::RemoveAbandoned();
    TConsoleDownloads Console(Options.Offline);
    if (const std::string Refusal = Console.Copies.Refusal(); !Refusal.empty())
        SayOnStandardError(Refusal);
    // From the command line only a title that is the game's once tags and the like are set
    // aside is taken: a near one is the player's to confirm, in the window.
    const std::vector<TContent> Named =
        Options.Content.empty() ? std::vector<TContent>{}
                                : std::vector<TContent>{Sender.Named(Options.Content)};
    std::vector<TPageToSave> Pages;
    std::vector<std::string> NotFound;
    TSendAllResult Result;
    try {
        Pages = PagesAsked(Console.Downloads, Consoles[Options.ConsoleIndex], Options.Games,
                           NotFound);
        // The target of each page: the content named on the command line for every page when one
        // was given, else the player's content whose title matches that page's game name exactly.
        const auto To = [&](size_t Index) {
            return Named.empty() ? Sender.Exact(Pages[Index].Name) : Named;
        };
        Result = SendAllCodes(Console.Downloads, Pages, Grammar, Sender, To, Options.Enable,
                              nullptr);
    } catch (const Exception& E) {
        // A list or page failure, including one thrown from PagesAsked, is kept as a page failure
        // so that it is still reported below and makes the status 1; the rest of Result keeps its
        // defaults.
        Result.Pages.Failed.push_back(E.what());
    }
    for (const std::string& Failure : PageFailures(Pages, Result.Pages.Failed, Options.Offline))
        SayOnStandardError(Failure);
    for (const std::string& Failure : NotFound) SayOnStandardError(Failure);
    if (const std::string Note = FromCopiesNote(Result.Pages); !Note.empty())
        SayOnStandardError(Note);
    const std::vector<std::string> Stops = StopReasons(Result.Pages);
    for (const std::string& Stop : Stops) SayOnStandardError(Stop);

    const TSendResult& Sent = Result.Sent;
    for (const std::string& Line : SendReportLines(Sent)) SayLine(Line);
    // Cancelled, what was written before is still named, and the run ends as cancelled runs do.
    if (Result.Cancelled) return EndCancelled("Sending", 1);
    SayLine(SendSummary(Sent, Emulator));
    // Status 0 needs every page read, every named game found in the list, no stop reason, no
    // failed file and every named game sent; with no --game, NamedSent is true. For example, two
    // failed files make Sent.Failures 2 and the status 1.
    const bool PagesRead = Result.Pages.Failed.empty() && NotFound.empty() && Stops.empty();
    const bool NamedSent = Options.Games.empty() || Sent.GamesLeftOut == 0;
    return PagesRead && Sent.Failures == 0 && NamedSent ? 0 : 1;
}
