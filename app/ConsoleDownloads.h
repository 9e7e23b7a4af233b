#pragma once
// The downloads of a run without windows (the command line's export and search): the client set
// up as the main window sets it up, reading and keeping the offline copies, ended by a
// termination signal as the windows' run is.
#include <QStringList>
#include <string>
#include <vector>

#include "app/DocumentDownloads.h"
#include "app/OfflineCopies.h"
#include "app/SaveAllPages.h"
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

// The list of the console Code ("N64" and the like) through Downloads (its copy when offline or
// when the server cannot be reached): its rows in Names, and the pages of its games.
std::vector<TPageToSave> FetchListPages(TDocumentDownloads& Downloads, const std::string& Code,
                                        QStringList& Names);

// Only a signal cancels a run without windows: says so on the standard error ("kelvara: Search
// cancelled: Terminated") and returns the shell's status for it, 128 + its number.
int EndCancelled(const std::string& What);
