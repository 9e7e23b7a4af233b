#pragma once
// Several documents of one server fetched at once, as browsers do: a few clients, each on its own
// connection, take the next URL of the list as soon as they are free, all on the GUI thread,
// driven by the message loop the pool turns. Bodies stay in memory, each bounded by the document
// size cap, and are handed back in list order, so that what the caller makes of them (offline
// copies) comes about in the same order as one download after the other would.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/documents/FetchedPage.h"

class THttpCli;

class TPageFetchPool {
public:
    // Connections to the one server at a time: what browsers hold to a server, enough to hide the
    // round trips of small pages, and few enough to spare the club's small servers.
    static constexpr int Connections = 6;
    // Pages fetched ahead of the first one not yet handed back, per connection: a slow page holds
    // up no more than this many bodies in memory.
    static constexpr int AheadPerConnection = 2;

    // The clients take Model's agent, sender, referrer, credentials, cache and time-out settings;
    // the proxy is chosen for each URL as a single download chooses it.
    explicit TPageFetchPool(const THttpCli& Model, int Count = Connections);
    ~TPageFetchPool();
    TPageFetchPool(const TPageFetchPool&) = delete;
    TPageFetchPool& operator=(const TPageFetchPool&) = delete;

    // Called on the client about to fetch URL Index, for conditions of its own.
    using TPrepare = std::function<void(size_t Index, THttpCli& Client)>;
    // Called with what came for URL Index, in list order; false ends the run (the requests under
    // way are aborted and nothing more is handed back).
    using TTake = std::function<bool(size_t Index, TFetchedPage& Page)>;

    // Fetches Urls and hands each back through Take; returns once every URL is handed back or the
    // run ended. Raises EDownloadCancelled when Cancel ended it, and whatever Prepare, Take or
    // the message processing raised; in every case no request is running any more.
    void Run(const std::vector<std::string>& Urls, const TPrepare& Prepare, const TTake& Take);
    // Aborts every running request; Run then raises EDownloadCancelled. Nothing when none runs.
    void Cancel();

private:
    struct TSlot;
    void StartWhatFits(const std::vector<std::string>& Urls, const TPrepare& Prepare);
    void Start(TSlot& Slot, size_t Index, const std::string& Url, const TPrepare& Prepare);
    void Finished(TSlot& Slot);
    bool HandBack(const TTake& Take);
    bool AnyBusy() const;
    void AbortAll();
    void WaitUntilIdle();

    std::vector<std::unique_ptr<TSlot>> FSlots;
    std::vector<std::unique_ptr<TFetchedPage>> FDone;  // by index, until handed back
    size_t FNextStart = 0;
    size_t FNextTake = 0;
    bool FRunning = false;
    bool FCancelled = false;
    bool FStopped = false;
};
