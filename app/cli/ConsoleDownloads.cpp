/*
 * Sets up the downloads of runs without windows and turns their outcomes into terminal text.
 * TConsoleDownloads forwards the HTTP client's document events to the download tracker, attaches
 * the offline copies and hooks termination signals, undoing the hooks in its destructor.
 * FetchListPages fetches a console's list and its pages, and PagesAsked narrows them to the games
 * named. PageFailures rewrites page failures as download-failure texts, and EndCancelled turns a
 * caught signal into the shell's exit status.
 */
#include "app/cli/ConsoleDownloads.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_set>

#include "app/documents/DownloadFailure.h"
#include "app/documents/ListPages.h"
#include "app/documents/QuitSignals.h"
#include "app/settings/BaseUrls.h"
#include "core/Streams.h"
#include "text/TerminalText.h"

TConsoleDownloads::TConsoleDownloads(bool Offline) {
    Client.SetProxyPort("80");
    // The lambdas capture this, so the destructor clears them; otherwise a late event could reach
    // a destroyed Downloads.
    Client.OnDocBegin = [this](TObject*) { Downloads.DocBegin(); };
    Client.OnDocData = [this](TObject*, const void*, int32_t) { Downloads.DocData(); };
    Client.OnDocEnd = [this](TObject*) { Downloads.DocEnd(); };
    Downloads.SetCopies(&Copies);
    Downloads.SetOffline(Offline);
    EndRunOnTerminationSignals();
    EndDownloadsOnTerminationSignals(&Downloads);
}

TConsoleDownloads::~TConsoleDownloads() {
    // Passing nullptr detaches the signal handling from these downloads before the members are
    // destroyed.
    EndDownloadsOnTerminationSignals(nullptr);
    Client.OnDocBegin = nullptr;
    Client.OnDocData = nullptr;
    Client.OnDocEnd = nullptr;
}

std::vector<TPageToSave> FetchListPages(TDocumentDownloads& Downloads, const TConsole& Console,
                                        QStringList& Names) {
    const std::string File = "Bulletin" + std::string(Console.Code) + ".ini";
    TStringList GameFiles;
    std::optional<QString> Text;
    // A failure inside the fetch is named with the list and its URL, worded for a terminal reader.
    NamingFailure(
        {"the " + std::string(Console.Name) + " list", "list"}, ListServerBaseUrl() + File,
        Downloads.Client(),
        [&] { Text = FetchGameNames(Downloads, File, GameFiles, nullptr, std::string::npos); },
        TFailureReader::Terminal);
    // When the fetch gave no text, Names is left empty.
    Names = Text ? Text->split('\n') : QStringList();
    return PagesOfList(Names, GameFiles, Console.Code);
}

namespace {

// "Racer (Not Found)" as the game and the reason, when the game is one of Names: the longest such
// name, as a game may be named "Racer (Europe)".
bool SplitFailure(const std::string& Failure, const std::unordered_set<std::string>& Names,
                  std::string& Game, std::string& Reason) {
    if (Failure.empty() || Failure.back() != ')') return false;
    // Tries each " (" from the last back toward the first, and the first that leaves a listed game
    // before it wins, which is the longest such name. For example, "Racer (Europe) (Not Found)"
    // with "Racer (Europe)" listed matches at the last " (". Open > 0 rules out an empty game, and
    // Open - 1 stops rfind from finding the same spot again.
    for (size_t Open = Failure.rfind(" ("); Open != std::string::npos && Open > 0;
         Open = Failure.rfind(" (", Open - 1)) {
        if (!Names.count(Failure.substr(0, Open))) continue;
        Game = Failure.substr(0, Open);
        // The reason drops the leading " (" and the closing ")", so the example above gives "Not
        // Found".
        Reason = Failure.substr(Open + 2, Failure.size() - Open - 3);
        return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> PageFailures(const std::vector<TPageToSave>& Pages,
                                      const std::vector<std::string>& Failed, bool Offline) {
    // Offline failures and an empty list are returned unchanged, since no server was asked.
    if (Offline || Failed.empty()) return Failed;
    std::unordered_set<std::string> Names;
    for (const TPageToSave& Page : Pages) Names.insert(Page.Name);
    const std::string Server = ClubSiteBaseUrl();
    std::vector<std::string> Told;
    for (const std::string& Failure : Failed) {
        std::string Game, Reason;
        // The program's own failures (a file it could not write, a page neither fetched nor held)
        // are told as they are: no download of them failed.
        if (!SplitFailure(Failure, Names, Game, Reason) || Reason.rfind("Cannot write ", 0) == 0 ||
            Reason.rfind("not saved for offline reading", 0) == 0)
            Told.push_back(Failure);
        else
            Told.push_back(DownloadFailureText({"the code page of " + Game, "page"}, Server,
                                               Reason, 0, TFailureReader::Terminal));
    }
    return Told;
}

int EndCancelled(const std::string& What, int Otherwise) {
    const int Signal = TerminationSignal();
    SayOnStandardError(What + " cancelled: " + (Signal ? strsignal(Signal) : "ended"));
    // For example, SIGTERM (15) gives 143; with no signal, the caller's Otherwise is returned.
    return Signal ? 128 + Signal : Otherwise;
}

std::vector<TPageToSave> PagesAsked(TDocumentDownloads& Downloads, const TConsole& Console,
                                    const std::vector<std::string>& Wanted,
                                    std::vector<std::string>& Failed) {
    QStringList Names;
    std::vector<TPageToSave> Pages = FetchListPages(Downloads, Console, Names);
    if (Wanted.empty()) return Pages;
    // A set means that a game named twice, or in two letter cases, is taken once, and the pages
    // come back in list order rather than the order asked.
    std::set<size_t> Chosen;
    for (const std::string& Name : Wanted) {
        const QString Asked = QString::fromStdString(Name);
        const auto Known = [&](const QString& Row) {
            return Row.compare(Asked, Qt::CaseInsensitive) == 0;
        };
        // A name absent from the list is reported and is not looked for among the pages.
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
