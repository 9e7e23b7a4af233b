// Save All Pages at network speed: 300 pages of 5 KB over https from nginx, through a relay that
// holds every piece 50 ms in each direction (a 100 ms round trip), fetched by the pool against
// curl fetching the same URLs six at a time through the same relay in the same run; the road of
// one page after the other for comparison, timed over its first 30 pages.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <fstream>

#include "BenchServers.h"
#include "BenchTargets.h"
#include "DelayRelay.h"
#include "app/documents/DocumentDownloads.h"
#include "app/documents/OfflineCopies.h"
#include "app/documents/PageFetchPool.h"
#include "net/HttpProt.h"
#include "support/TestCertificates.h"

namespace {

constexpr int Pages = 300;
constexpr int SequentialPages = 30;

void SaveAllOverSlowLink(benchmark::State& State) {
    TBenchSite Site(0);
    for (int I = 0; I < Pages; ++I)
        Site.AddFile("club/n64/game" + std::to_string(I) + ".htm", std::string(5 * 1024, 'c'));
    if (!Site.StartNginxTls()) return State.SkipWithError("nginx over TLS is not available");
    const TDelayRelay Relay(Site.Port(), std::chrono::milliseconds(50));
    if (Relay.Port() == 0) return State.SkipWithError("the relay could not listen");
    const TScopedTrust Trust(Site.Authority());
    std::vector<std::string> Urls;
    for (int I = 0; I < Pages; ++I)
        Urls.push_back("https://localhost:" + std::to_string(Relay.Port()) + "/club/n64/game" +
                       std::to_string(I) + ".htm");
    const std::string Config = (Site.Folder() / "curl.conf").string();
    {
        std::ofstream Out(Config);
        for (const std::string& Url : Urls) Out << "url = \"" << Url << "\"\noutput = /dev/null\n";
    }
    THttpCli Client;
    TDocumentDownloads Downloads(Client);
    // As the main window wires them, for the single road's document.
    Client.OnDocBegin = [&](TObject*) { Downloads.DocBegin(); };
    Client.OnDocEnd = [&](TObject*) { Downloads.DocEnd(); };
    double Pool = 0, Curl = 0, Sequential = 0;
    int Failed = 0;
    for (auto _ : State) {
        QTemporaryDir Cache;  // every page fetched whole each time, as curl fetches it
        TOfflineCopies Copies(Cache.path());
        Downloads.SetCopies(&Copies);
        Pool += Seconds([&] {
            Downloads.RefreshAll(Urls, [&](size_t, std::exception_ptr Failure, bool) {
                if (Failure) ++Failed;
                return true;
            });
        });
        Curl += TimeCommand("curl -s --no-progress-meter --fail --parallel --parallel-max 6 --cacert " +
                            Site.Authority().string() + " -K " + Config);
        QTemporaryDir OtherCache;
        TOfflineCopies Others(OtherCache.path());
        Downloads.SetCopies(&Others);
        Sequential += Seconds([&] {
            for (int I = 0; I < SequentialPages; ++I) Downloads.Refresh(Urls[size_t(I)]);
        });
        Downloads.SetCopies(nullptr);
    }
    if (Failed > 0) State.SkipWithError("pages failed");
    if (Curl <= 0) State.SkipWithError("curl failed");
    const double N = static_cast<double>(State.iterations());
    State.counters["pool_s"] = Pool / N;
    State.counters["curl_parallel_s"] = Curl / N;
    State.counters["sequential_30_pages_s"] = Sequential / N;
    State.counters["connections"] = TPageFetchPool::Connections;
    ReportRatio(State, "pool_vs_curl", Pool / Curl, 1.2);
}
BENCHMARK(SaveAllOverSlowLink)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
