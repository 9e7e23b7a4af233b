#include "app/cli/CommandLineExport.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/cli/ConsoleDownloads.h"
#include "app/documents/CodeExport.h"
#include "app/documents/LocalDocuments.h"
#include "app/settings/Consoles.h"
#include "app/settings/StartOptions.h"
#include "core/Exception.h"
#include "text/TerminalText.h"

namespace {

// Makes the folder, parents and all, as a script expects of --to; raises naming it and why it
// cannot be made. A link to nothing is named as one: the system would only say "File exists".
void MakeFolder(const std::string& Path) {
    namespace fs = std::filesystem;
    std::error_code Made;
    fs::create_directories(Path, Made);
    if (!Made) return;
    std::error_code Ignored;
    if (fs::is_symlink(fs::symlink_status(Path, Ignored)) && !fs::exists(Path, Ignored))
        throw Exception("Cannot write code files in " + Path + ": it is a link to " +
                        fs::read_symlink(Path, Ignored).string() + ", which does not exist");
    throw Exception("Cannot write code files in " + Path + ": " + Made.message());
}

}  // namespace

int RunCommandLineExport(const TStartOptions& Options) {
    TLocalDocuments::RemoveAbandoned();
    TConsoleDownloads Console(Options.Offline);
    // The windows say so at start and go on without copies; so does the export.
    if (const std::string Refusal = Console.Copies.Refusal(); !Refusal.empty())
        SayOnStandardError(Refusal);
    const TConsole& Chosen = Consoles[Options.ConsoleIndex];
    TExportResult Result;
    std::vector<std::string> NotFound;
    std::vector<TPageToSave> Pages;
    try {
        MakeFolder(Options.ExportTo);
        Pages = PagesAsked(Console.Downloads, Chosen, Options.Games, NotFound);
        Result = ExportAllCodes(Console.Downloads, Pages,
                                static_cast<TCodeGrammar>(Options.ConsoleIndex), Options.Format,
                                Options.ExportTo, nullptr);
    } catch (const EDownloadCancelled&) {
        return EndCancelled("Export", 1);
    } catch (const Exception& E) {
        Result.Pages.Failed.push_back(E.what());
    }
    for (const std::string& Failure : PageFailures(Pages, Result.Pages.Failed, Options.Offline))
        SayOnStandardError(Failure);
    for (const std::string& Failure : NotFound) SayOnStandardError(Failure);
    Result.Pages.Failed.insert(Result.Pages.Failed.end(), NotFound.begin(), NotFound.end());
    std::printf("%s\n", ForTerminal(ExportSummary(Result, false)).c_str());
    return Result.Pages.Failed.empty() ? 0 : 1;
}
