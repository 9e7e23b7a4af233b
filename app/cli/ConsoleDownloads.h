#pragma once
// The downloads of a run without windows (the command line's export and search): the client set
// up as the main window sets it up, reading and keeping the offline copies, ended by a
// termination signal as the windows' run is.
#include <QStringList>
#include <string>
#include <vector>

#include "app/documents/DocumentDownloads.h"
#include "app/documents/OfflineCopies.h"
#include "app/documents/SaveAllPages.h"
#include "app/settings/Consoles.h"
#include "net/HttpProt.h"

struct TConsoleDownloads {
    THttpCli Client;
    TOfflineCopies Copies;
    TDocumentDownloads Downloads{Client};

    explicit TConsoleDownloads(bool Offline);
    ~TConsoleDownloads();
    TConsoleDownloads(const TConsoleDownloads&) = delete;
    TConsoleDownloads& operator=(const TConsoleDownloads&) = delete;
};

// The list of Console through Downloads (its copy when offline or when the server cannot be
// reached): its entries' whole names in Names (not cut as the list view shows them), and the
// pages of its games. A failure leaves as EDownloadFailed naming the list, its server with the
// port and what to do, as a terminal is told.
std::vector<TPageToSave> FetchListPages(TDocumentDownloads& Downloads, const TConsole& Console,
                                        QStringList& Names);

// The list's pages asked for: every game's, or those of Wanted (letter case ignored, each game
// once however often it is named, names matched whole however long), a name not in the list
// added to Failed as "NAME (no such game in the list)".
std::vector<TPageToSave> PagesAsked(TDocumentDownloads& Downloads, const TConsole& Console,
                                    const std::vector<std::string>& Wanted,
                                    std::vector<std::string>& Failed);

// The failures of a run over Pages as a terminal is told them: a page that could not be got
// ("Racer (Not Found)") names its game, the club site with its port and what to do, as the
// windows' box of a page does; a failure of the run's own ("Cannot write ..."), or offline, stays
// as it is.
std::vector<std::string> PageFailures(const std::vector<TPageToSave>& Pages,
                                      const std::vector<std::string>& Failed, bool Offline);

// Only a signal cancels a run without windows: says so on the standard error ("kelvara: Search
// cancelled: Terminated") and returns the shell's status for it, 128 + its number (Otherwise, the
// run's status for a failure, when no signal was caught).
int EndCancelled(const std::string& What, int Otherwise);
