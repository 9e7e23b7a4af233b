#include "app/CommandLineExport.h"

#include <QStringList>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/CodeExport.h"
#include "app/ConsoleDownloads.h"
#include "app/Consoles.h"
#include "app/LocalDocuments.h"
#include "app/StartOptions.h"
#include "core/Exception.h"

namespace {

// The list's rows by name, and the pages asked for: every game's, or those of Wanted (letter
// case ignored), a name not in the list counted as a failure.
std::vector<TPageToSave> PagesAsked(TDocumentDownloads& Downloads, const std::string& Code,
                                    const std::vector<std::string>& Wanted,
                                    std::vector<std::string>& Failed) {
    QStringList Names;
    std::vector<TPageToSave> Pages = FetchListPages(Downloads, Code, Names);
    if (Wanted.empty()) return Pages;
    std::vector<TPageToSave> Chosen;
    for (const std::string& Name : Wanted) {
        const QString Asked = QString::fromStdString(Name);
        const auto Known = [&](const QString& Row) {
            return Row.compare(Asked, Qt::CaseInsensitive) == 0;
        };
        if (!std::any_of(Names.begin(), Names.end(), Known)) {
            Failed.push_back(Name + " (no such game in the list)");
            continue;
        }
        for (const TPageToSave& Page : Pages)
            if (Known(QString::fromStdString(Page.Name))) Chosen.push_back(Page);
    }
    return Chosen;
}

}  // namespace

int RunCommandLineExport(const TStartOptions& Options) {
    TLocalDocuments::RemoveAbandoned();
    TConsoleDownloads Console(Options.Offline);
    // The windows say so at start and go on without copies; so does the export.
    if (const std::string Refusal = Console.Copies.Refusal(); !Refusal.empty())
        std::fprintf(stderr, "kelvara: %s\n", Refusal.c_str());
    const std::string Code = Consoles[Options.ConsoleIndex].Code;
    // A folder that does not exist yet is made, parents and all, as a script expects of --to;
    // one that cannot be made is named with the system's reason.
    std::error_code Made;
    std::filesystem::create_directories(Options.ExportTo, Made);
    TExportResult Result;
    std::vector<std::string> NotFound;
    try {
        if (Made)
            throw Exception("Cannot write cheat files in " + Options.ExportTo + ": " +
                            Made.message());
        const std::vector<TPageToSave> Pages =
            PagesAsked(Console.Downloads, Code, Options.Games, NotFound);
        Result = ExportAllCodes(Console.Downloads, Pages,
                                static_cast<TCodeGrammar>(Options.ConsoleIndex), Options.Format,
                                Options.ExportTo, nullptr);
    } catch (const EDownloadCancelled&) {
        return EndCancelled("Export");
    } catch (const Exception& E) {
        Result.Pages.Failed.push_back(E.what());
    }
    Result.Pages.Failed.insert(Result.Pages.Failed.end(), NotFound.begin(), NotFound.end());
    for (const std::string& Failure : Result.Pages.Failed)
        std::fprintf(stderr, "kelvara: %s\n", Failure.c_str());
    std::printf("%s\n", ExportSummary(Result, false).c_str());
    return Result.Pages.Failed.empty() ? 0 : 1;
}
