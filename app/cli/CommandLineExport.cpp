#include "app/cli/CommandLineExport.h"

#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "app/cli/ConsoleDownloads.h"
#include "app/documents/CodeExport.h"
#include "app/documents/LocalDocuments.h"
#include "app/settings/Consoles.h"
#include "app/settings/StartOptions.h"
#include "core/Exception.h"
#include "text/TerminalText.h"

namespace {

// The list's rows by name, and the pages asked for: every game's, or those of Wanted (letter
// case ignored, each game once however often it is named), a name not in the list counted as a
// failure. Names are matched whole, however long.
std::vector<TPageToSave> PagesAsked(TDocumentDownloads& Downloads, const TConsole& Console,
                                    const std::vector<std::string>& Wanted,
                                    std::vector<std::string>& Failed) {
    QStringList Names;
    std::vector<TPageToSave> Pages = FetchListPages(Downloads, Console, Names);
    if (Wanted.empty()) return Pages;
    std::set<size_t> Chosen;
    for (const std::string& Name : Wanted) {
        const QString Asked = QString::fromStdString(Name);
        const auto Known = [&](const QString& Row) {
            return Row.compare(Asked, Qt::CaseInsensitive) == 0;
        };
        if (!std::any_of(Names.begin(), Names.end(), Known)) {
            Failed.push_back(Name + " (no such game in the list)");
            continue;
        }
        for (size_t I = 0; I < Pages.size(); ++I)
            if (Known(QString::fromStdString(Pages[I].Name))) Chosen.insert(I);
    }
    std::vector<TPageToSave> Asked;
    for (const size_t I : Chosen) Asked.push_back(Pages[I]);
    return Asked;
}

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
