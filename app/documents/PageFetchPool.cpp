#include "app/documents/PageFetchPool.h"

#include <algorithm>

#include "app/documents/DocumentDownloads.h"
#include "app/settings/RunSettings.h"
#include "core/Streams.h"
#include "net/HttpProt.h"
#include "platform/Windows.h"

// One client and the request it runs. Busy from the start of a request until the client has
// said it is done (OnRequestDone), so that the next request never meets a client still ending.
struct TPageFetchPool::TSlot {
    THttpCli Client;
    TMemoryStream Body;
    size_t Index = 0;
    bool Busy = false;
    std::string StartFailure;  // why the request could not even start
};

TPageFetchPool::TPageFetchPool(const THttpCli& Model, int Count) {
    for (int I = 0; I < std::max(Count, 1); ++I) {
        auto Slot = std::make_unique<TSlot>();
        THttpCli& C = Slot->Client;
        C.SetAgent(Model.Agent());
        C.SetSender(Model.Sender());
        C.SetReference(Model.Reference());
        // Only what was set through the setters: a user and password from the model's URL are
        // that request's alone, and each setting goes only to the origin of each page's URL.
        C.SetUsername(Model.Username());
        C.SetPassword(Model.Password());
        C.SetCookie(Model.Cookie());
        C.SetNoCache(Model.NoCache());
        C.SetTimeout(Model.Timeout());
        C.SetMaxBodySize(TDocumentDownloads::MaxDocumentBytes);
        // Each client's next page from the same site goes over the connection it already has,
        // without a connection's and a secure session's round trips.
        C.SetKeepAlive(true);
        C.OnRequestDone = [this, S = Slot.get()](TObject*, THttpRequest, uint16_t) {
            Finished(*S);
        };
        FSlots.push_back(std::move(Slot));
    }
}

TPageFetchPool::~TPageFetchPool() {
    for (auto& Slot : FSlots) {
        Slot->Client.OnRequestDone = nullptr;
        Slot->Client.Abort();
    }
}

void TPageFetchPool::Run(const std::vector<std::string>& Urls, const TPrepare& Prepare,
                         const TTake& Take) {
    FDone.clear();
    FDone.resize(Urls.size());
    FNextStart = FNextTake = 0;
    FCancelled = FStopped = false;
    FRunning = true;
    try {
        while (!FCancelled && !FStopped && FNextTake < Urls.size()) {
            if (!HandBack(Take)) break;
            // Handing back makes room ahead: what fits starts before the wait, for when every
            // page under way had come in the last one, nothing else would end it.
            StartWhatFits(Urls, Prepare);
            if (FNextTake < Urls.size() && !FDone[FNextTake]) WaitMessage();
        }
    } catch (...) {
        AbortAll();
        WaitUntilIdle();
        throw;
    }
    AbortAll();
    WaitUntilIdle();
    if (FCancelled) throw EDownloadCancelled();
}

void TPageFetchPool::Cancel() {
    if (!FRunning) return;
    FCancelled = true;
    AbortAll();
}

void TPageFetchPool::StartWhatFits(const std::vector<std::string>& Urls, const TPrepare& Prepare) {
    const size_t Ahead = FSlots.size() * AheadPerConnection;
    for (auto& Slot : FSlots) {
        if (FNextStart >= Urls.size() || FNextStart >= FNextTake + Ahead) return;
        if (Slot->Busy) continue;
        const size_t Index = FNextStart++;
        Start(*Slot, Index, Urls[Index], Prepare);
    }
}

void TPageFetchPool::Start(TSlot& Slot, size_t Index, const std::string& Url,
                           const TPrepare& Prepare) {
    THttpCli& C = Slot.Client;
    Slot.Index = Index;
    Slot.Body.Clear();
    Slot.StartFailure.clear();
    C.SetURL(Url);
    AimProxy(C, Url);  // each request by its own URL: no_proxy may name its host
    C.SetRcvdStream(&Slot.Body);
    Prepare(Index, C);
    Slot.Busy = true;
    try {
        C.DoRequestAsync(httpGet);
    } catch (const std::exception& E) {
        // The client is ready again and says so through OnRequestDone, which ends the slot.
        Slot.StartFailure = E.what();
    }
}

// The client is ready again; what it fetched waits for its turn to be handed back.
void TPageFetchPool::Finished(TSlot& Slot) {
    if (!Slot.Busy) return;
    Slot.Busy = false;
    if (FCancelled || FStopped) return;
    auto Page = std::make_unique<TFetchedPage>(FetchedPageOf(Slot.Client, Slot.Body.Data()));
    if (!Slot.StartFailure.empty()) {
        *Page = TFetchedPage{};
        Page->StatusCode = 404;
        Page->ReasonPhrase = Slot.StartFailure;
    }
    Slot.Body.Clear();
    FDone[Slot.Index] = std::move(Page);
}

bool TPageFetchPool::HandBack(const TTake& Take) {
    while (FNextTake < FDone.size() && FDone[FNextTake]) {
        const std::unique_ptr<TFetchedPage> Page = std::move(FDone[FNextTake]);
        if (!Take(FNextTake++, *Page)) {
            FStopped = true;
            return false;
        }
        if (FCancelled) return false;
    }
    return true;
}

bool TPageFetchPool::AnyBusy() const {
    return std::any_of(FSlots.begin(), FSlots.end(), [](const auto& S) { return S->Busy; });
}

// A client that is not busy holds at most an idle connection, which its Abort closes: the pool
// keeps no connection open once a run has ended.
void TPageFetchPool::AbortAll() {
    for (auto& Slot : FSlots) Slot->Client.Abort();
}

// While requests are torn down after a failure, a second failure must not hide the first.
void TPageFetchPool::WaitUntilIdle() {
    while (AnyBusy()) {
        try {
            WaitMessage();
        } catch (...) {
        }
    }
    FRunning = false;
    FDone.clear();
}
