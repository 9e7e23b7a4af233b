/*
 * Builds the shared download setup used by command-line runs and fetches a console's list through
 * it. The constructor links the client's document events to the downloads and lets termination
 * signals end the run. EndCancelled turns such a signal into the shell's exit status.
 */
#include "app/ConsoleDownloads.h"

#include <cstdio>
#include <cstring>

#include "app/ListPages.h"
#include "app/QuitSignals.h"
#include "core/Streams.h"

TConsoleDownloads::TConsoleDownloads(bool Offline) {
    Client.SetProxyPort("80");
    // The client's document events drive the downloads, which store each document as it arrives.
    Client.OnDocBegin = [this](TObject*) { Downloads.DocBegin(); };
    Client.OnDocData = [this](TObject*, const void*, int32_t) { Downloads.DocData(); };
    Client.OnDocEnd = [this](TObject*) { Downloads.DocEnd(); };
    Downloads.SetCopies(&Copies);
    Downloads.SetOffline(Offline);
    EndRunOnTerminationSignals();
    EndDownloadsOnTerminationSignals(&Downloads);
}

// Signals are unhooked first, so a late signal cannot reach the downloads while they are being
// destroyed.
TConsoleDownloads::~TConsoleDownloads() {
    EndDownloadsOnTerminationSignals(nullptr);
    Client.OnDocBegin = nullptr;
    Client.OnDocData = nullptr;
    Client.OnDocEnd = nullptr;
}

std::vector<TPageToSave> FetchListPages(TDocumentDownloads& Downloads, const std::string& Code,
                                        QStringList& Names) {
    TStringList GameFiles;
    const std::optional<QString> Text = FetchGameNames(Downloads, "Bulletin" + Code + ".ini", GameFiles);
    // A list that could not be fetched gives an empty Names rather than an error here.
    Names = Text ? Text->split('\n') : QStringList();
    return PagesOfList(Names, GameFiles, Code);
}

int EndCancelled(const std::string& What) {
    const int Signal = TerminationSignal();
    std::fprintf(stderr, "kelvara: %s cancelled: %s\n", What.c_str(),
                 Signal ? strsignal(Signal) : "ended");
    // SIGTERM (15) gives 143; a cancellation without a signal gives 1.
    return Signal ? 128 + Signal : 1;
}
