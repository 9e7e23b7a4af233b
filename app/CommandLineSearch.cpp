/*
 * Runs a search from the command line. It fetches a console's list, gathers every game's codes
 * into one index, either from the held copies or by bringing each page up to date, and prints each
 * matching code as a tab-separated line. Pages that could not be read are reported on the standard
 * error, and the search still runs over whatever was gathered.
 */
#include "app/CommandLineSearch.h"

#include <algorithm>
#include <cstdio>

#include "app/CodeSearch.h"
#include "app/ConsoleDownloads.h"
#include "app/Consoles.h"
#include "app/LocalDocuments.h"
#include "app/StartOptions.h"
#include "codes/PageCodes.h"

namespace {

// A field as one column of a line: the tabs and line ends that would split it become spaces.
std::string Column(std::string Text) {
    // A tab or line end inside a name would break the three-column line format.
    std::replace_if(
        Text.begin(), Text.end(), [](char C) { return C == '\t' || C == '\n' || C == '\r'; }, ' ');
    return Text;
}

std::string ResultLine(const TCodeEntry& Entry) {
    std::string Lines;
    // The code's lines joined as "A + B + C", with no separator before the first.
    for (const std::string& Line : Entry.Code.Lines) Lines += (Lines.empty() ? "" : " + ") + Line;
    return Column(Entry.Game) + '\t' + Column(Entry.Code.Name) + '\t' + Column(Lines) + '\n';
}

// The codes of the held copies alone; the pages without one are named.
TCodeIndex HeldCodes(TConsoleDownloads& Console, const std::vector<TPageToSave>& Pages,
                     const TPageCodeReader& Read, std::vector<std::string>& Failed) {
    // Offline, only held copies are read; nothing is fetched.
    TLoadedCodes Loaded = LoadHeldCodes(Console.Copies, Pages, Read);
    for (const std::string& Game : Loaded.Missing)
        Failed.push_back(Game + " (not saved for offline reading)");
    for (const std::string& Game : Loaded.Damaged)
        Failed.push_back(Game + " (its offline copy was damaged)");
    return std::move(Loaded.Index);
}

// The codes of every page, each brought up to date first as Save All Pages does.
TCodeIndex CurrentCodes(TConsoleDownloads& Console, const std::vector<TPageToSave>& Pages,
                        const TPageCodeReader& Read, std::vector<std::string>& Failed) {
    TCodeIndex Index;
    TPageRun Run;
    Run.Doing = "Reading pages";
    Run.Stopped = "Search cancelled";
    // Called for each page with its current text, so entries are added in list order, keyed by the
    // page's game name.
    Run.OnCurrent = [&](size_t I, const std::string& Page) {
        Index.Add(Pages[I].Name, Read(Page));
    };
    // No status bar: this run has no window.
    const TSaveAllResult Result = RunOverPages(Console.Downloads, Pages, nullptr, Run);
    Failed.insert(Failed.end(), Result.Failed.begin(), Result.Failed.end());
    if (const std::string Note = FromCopiesNote(Result); !Note.empty()) Failed.push_back(Note);
    // Each non-empty reason the run stopped early is reported on its own line.
    for (const std::string* Why : {&Result.Stopped, &Result.CannotKeep, &Result.Unreachable})
        if (!Why->empty()) Failed.push_back("stopped: " + *Why);
    return Index;
}

}  // namespace

int RunCommandLineSearch(const TStartOptions& Options) {
    // A query with no words returns before any download or any cleanup.
    if (SearchWords(Options.SearchWords).empty()) return 1;
    TLocalDocuments::RemoveAbandoned();
    TConsoleDownloads Console(Options.Offline);
    const auto Grammar = static_cast<TCodeGrammar>(Options.ConsoleIndex);
    // Each page is parsed with the grammar of the chosen console; the console index doubles as the
    // grammar value.
    const TPageCodeReader Read = [Grammar](std::string_view Page) {
        return ReadPageCodes(Page, Grammar);
    };
    TCodeIndex Index;
    std::vector<std::string> Failed;
    try {
        QStringList Names;
        const std::vector<TPageToSave> Pages =
            FetchListPages(Console.Downloads, Consoles[Options.ConsoleIndex].Code, Names);
        // Whatever the chosen helper fails to read is collected in Failed rather than raised.
        Index = Options.Offline ? HeldCodes(Console, Pages, Read, Failed)
                                : CurrentCodes(Console, Pages, Read, Failed);
    } catch (const EDownloadCancelled&) {
        return EndCancelled("Search");
    } catch (const Exception& E) {
        Failed.push_back(E.what());
    }
    // Failures go to the standard error first, so the standard output holds only result lines.
    for (const std::string& Failure : Failed)
        std::fprintf(stderr, "kelvara: %s\n", Failure.c_str());
    const std::vector<size_t> Found = Index.Search(Options.SearchWords);
    for (const size_t I : Found) std::fputs(ResultLine(Index.Entry(I)).c_str(), stdout);
    // The exit status reflects only whether codes were found, not whether any page failed.
    return Found.empty() ? 1 : 0;
}
