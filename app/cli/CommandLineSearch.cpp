#include "app/cli/CommandLineSearch.h"

#include <cstdio>

#include "app/cli/ConsoleDownloads.h"
#include "app/documents/CodeSearch.h"
#include "app/documents/LocalDocuments.h"
#include "app/documents/RunPageCodes.h"
#include "app/settings/Consoles.h"
#include "app/settings/StartOptions.h"
#include "codes/PageCodes.h"
#include "text/TerminalText.h"

namespace {

// The fields as the page gave them, each escaped for the terminal: a tab or line end inside one
// is shown escaped too, so that only the program's own tabs part the columns.
std::string ResultLine(const TCodeEntry& Entry) {
    std::string Lines;
    for (const std::string& Line : Entry.Code.Lines) Lines += (Lines.empty() ? "" : " + ") + Line;
    return ForTerminal(Entry.Game) + '\t' + ForTerminal(Entry.Code.Name) + '\t' +
           ForTerminal(Lines) + '\n';
}

// The codes of the held copies alone; the pages without one are named.
TCodeIndex HeldCodes(TConsoleDownloads& Console, const std::vector<TPageToSave>& Pages,
                     const TPageCodeReader& Read, std::vector<std::string>& Failed) {
    TLoadedCodes Loaded = LoadHeldCodes(Console.Copies, Pages, Read);
    for (const std::string& Game : Loaded.Missing)
        Failed.push_back(Game + " (not saved for offline reading)");
    for (const std::string& Game : Loaded.Damaged)
        Failed.push_back(Game + " (its offline copy was damaged)");
    return std::move(Loaded.Index);
}

// The codes of every page, each brought up to date first as Save All Pages does.
TCodeIndex CurrentCodes(TConsoleDownloads& Console, const std::vector<TPageToSave>& Pages,
                        const TPageCodeReader& Read, std::vector<std::string>& Failed,
                        std::vector<std::string>& Notes) {
    TCodeIndex Index;
    TPageRun Run;
    Run.Doing = "Reading pages";
    Run.Stopped = "Search cancelled";
    Run.OnCurrent = [&](size_t I, const std::string& Page) {
        Index.Add(Pages[I].Name, Read(Page));
    };
    const TSaveAllResult Result = RunOverPages(Console.Downloads, Pages, nullptr, Run);
    const std::vector<std::string> Told = PageFailures(Pages, Result.Failed, false);
    Failed.insert(Failed.end(), Told.begin(), Told.end());
    // Pages read from their copies were searched: the note is said, but is no failure.
    if (const std::string Note = FromCopiesNote(Result); !Note.empty()) Notes.push_back(Note);
    const std::vector<std::string> Stops = StopReasons(Result);
    Failed.insert(Failed.end(), Stops.begin(), Stops.end());
    return Index;
}

}  // namespace

int RunCommandLineSearch(const TStartOptions& Options) {
    if (SearchWords(Options.SearchWords).empty()) return SearchNoMatch;
    TLocalDocuments::RemoveAbandoned();
    TConsoleDownloads Console(Options.Offline);
    const auto Grammar = static_cast<TCodeGrammar>(Options.ConsoleIndex);
    const TPageCodeReader Read = [Grammar](std::string_view Page) {
        return ReadRunPageCodes(Page, Grammar);
    };
    TCodeIndex Index;
    std::vector<std::string> Failed, Notes;
    try {
        QStringList Names;
        const std::vector<TPageToSave> Pages =
            FetchListPages(Console.Downloads, Consoles[Options.ConsoleIndex], Names);
        Index = Options.Offline ? HeldCodes(Console, Pages, Read, Failed)
                                : CurrentCodes(Console, Pages, Read, Failed, Notes);
    } catch (const EDownloadCancelled&) {
        return EndCancelled("Search", SearchFailed);
    } catch (const Exception& E) {
        Failed.push_back(E.what());
    }
    for (const std::string& Note : Notes) SayOnStandardError(Note);
    for (const std::string& Failure : Failed) SayOnStandardError(Failure);
    const std::vector<size_t> Found = Index.Search(Options.SearchWords);
    for (const size_t I : Found) std::fputs(ResultLine(Index.Entry(I)).c_str(), stdout);
    if (!Found.empty()) return SearchFound;
    // No match can be told only when every page was searched.
    return Failed.empty() ? SearchNoMatch : SearchFailed;
}
