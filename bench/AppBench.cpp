// The windows' work on large documents, each figure beside its yardstick measured in the same
// run: a 100,000-game list from download to list box against reading the same file into a string
// list; a 20 MB code page from download to view against curl fetching it; the page filter against
// memcpy of the same bytes; memory and descriptors over 1,000 downloads; a 10,000-game list shown
// from its offline copy, and after a "304 Not Modified", against downloading it whole.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <fstream>

#include "BenchServers.h"
#include "app/documents/DocumentDownloads.h"
#include "app/documents/HtmlToText.h"
#include "app/documents/OfflineCopies.h"
#include "app/settings/BaseUrls.h"
#include "app/windows/ListBox.h"
#include "app/windows/ShownDownloads.h"
#include "core/Streams.h"
#include "net/HttpProt.h"

namespace {

// The client and the document round trip as the main window wires them.
struct TDownloader {
    THttpCli Client;
    TDocumentDownloads Downloads{Client};
    TDownloader() {
        Client.SetTimeout(0);
        Client.OnDocBegin = [this](TObject*) { Downloads.DocBegin(); };
        Client.OnDocEnd = [this](TObject*) { Downloads.DocEnd(); };
    }
};

std::string GameList(int Games) {
    std::string List = "[N64] benchmark list\r\n";
    for (int I = 0; I < Games; ++I)
        List += "Game number " + std::to_string(I) + "=game" + std::to_string(I) + ".htm\r\n";
    return List;
}

// A code page as the club writes them: short lines of mark-up and codes, a NOTE now and then.
std::string CodePage(size_t Bytes) {
    std::string Page = "<html><body>\n";
    for (int I = 0; Page.size() < Bytes; ++I)
        Page += (I % 10 == 0 ? "NOTE: enable the master code first<br>\n"
                             : "<b>Infinite lives</b> <tt>8003" + std::to_string(1000 + I % 9000) +
                                   " 0063</tt><br>\n");
    return Page + "</body></html>\n";
}

void Pump(QWidget& W) {
    W.show();
    W.repaint();
    QApplication::processEvents();
}

// Downloads List into a list box of the code browser's size and shows it, against reading the
// same file into lines.
void ListToListBox(benchmark::State& State, const std::string& List, int Rows) {
    TBenchSite Site(0);
    Site.AddFile("lists/BulletinN64.ini", List);
    if (!Site.StartNginx()) return State.SkipWithError("nginx is not available");
    SetBaseUrlsForTesting(Site.Url("/lists/"), Site.Url("/club/"));
    const std::string File = (Site.Folder() / "www/lists/BulletinN64.ini").string();
    TDownloader D;
    // One list box, shown once, cleared between lists, as the code browser keeps its own.
    TListBox Box(13, nullptr);
    Box.resize(409, 161);
    Pump(Box);
    double Shown = 0, Read = 0;
    for (auto _ : State) {
        Box.clear();
        TStringList Files;
        Shown += Seconds([&] {
            FetchGameList(Box, D.Downloads, "BulletinN64.ini", Files);
            Box.setCurrentRow(0);
            Pump(Box);
        });
        if (Box.count() != Rows) State.SkipWithError("rows missing");
        Read += Seconds([&] {
            TFileStream In(File, fmOpenRead);
            TStringList Lines;
            Lines.LoadFromStream(In);
            benchmark::DoNotOptimize(Lines);
        });
    }
    SetBaseUrlsForTesting("", "");
    State.counters["shown_s"] = Shown / static_cast<double>(State.iterations());
    State.counters["read_s"] = Read / static_cast<double>(State.iterations());
    State.counters["shown_vs_read"] = Shown / Read;  // target: at most 2
}

void GameListToListBox(benchmark::State& State) {
    ListToListBox(State, GameList(100000), 100000);
}
BENCHMARK(GameListToListBox)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sixty names of a megabyte each, near the longest list a download takes: a row shows only the
// start of its name, so the list shows as quickly as its file reads.
void LongNamesToListBox(benchmark::State& State) {
    std::string List = "[N64] long names\r\n";
    for (int I = 0; I < 60; ++I)
        List += std::string(1 << 20, static_cast<char>('a' + I % 26)) + "=game" +
                std::to_string(I) + ".htm\r\n";
    ListToListBox(State, List, 60);
}
BENCHMARK(LongNamesToListBox)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void CodePageToView(benchmark::State& State) {
    TBenchSite Site(0);
    const std::string Page = CodePage(20u << 20);
    Site.AddFile("club/n64/big.htm", Page);
    if (!Site.StartNginx()) return State.SkipWithError("nginx is not available");
    TDownloader D;
    double Shown = 0, Curl = 0;
    for (auto _ : State) {
        QPlainTextEdit Memo;
        Memo.resize(409, 160);
        Memo.setLineWrapMode(QPlainTextEdit::NoWrap);
        Shown += Seconds([&] {
            FetchCodePage(D.Downloads, Site.Url("/club/n64/big.htm"), Memo);
            Pump(Memo);
        });
        Curl += TimeCommand("curl -s -o /dev/null " + Site.Url("/club/n64/big.htm"));
    }
    const double N = static_cast<double>(State.iterations());
    State.counters["shown_s"] = Shown / N;  // target: at most 0.5
    State.counters["curl_s"] = Curl / N;
}
BENCHMARK(CodePageToView)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void PageFilterAgainstMemcpy(benchmark::State& State) {
    const std::string Page = CodePage(20u << 20);
    std::string Copy(Page.size(), '\0');
    double Filter = 0, Memcpy = 0;
    for (auto _ : State) {
        std::string Text = Page;
        Filter += Seconds([&] { HtmlToText(Text); });
        Memcpy += Seconds([&] { std::memcpy(Copy.data(), Page.data(), Page.size()); });
        benchmark::DoNotOptimize(Copy.data());
    }
    State.counters["filter_MBps"] = 20 * static_cast<double>(State.iterations()) / Filter;
    State.counters["memcpy_MBps"] = 20 * static_cast<double>(State.iterations()) / Memcpy;
    State.counters["filter_vs_memcpy"] = Memcpy / Filter;  // target: at least 0.1
}
BENCHMARK(PageFilterAgainstMemcpy)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

long ResidentKiB() {
    std::ifstream Statm("/proc/self/statm");
    long Pages = 0, Resident = 0;
    Statm >> Pages >> Resident;
    return Resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int OpenDescriptors() {
    int Count = 0;
    if (DIR* D = opendir("/proc/self/fd")) {
        while (readdir(D)) ++Count;
        closedir(D);
    }
    return Count;
}

void ThousandDownloads(benchmark::State& State) {
    TBenchSite Site(0);
    Site.AddFile("lists/BulletinN64.ini", GameList(200));
    if (!Site.StartNginx()) return State.SkipWithError("nginx is not available");
    SetBaseUrlsForTesting(Site.Url("/lists/"), Site.Url("/club/"));
    TDownloader D;
    TListBox Box(13, nullptr);
    long RssAt100 = 0, FdsAt100 = 0;
    for (auto _ : State) {
        for (int I = 1; I <= 1000; ++I) {
            Box.clear();
            TStringList Files;
            FetchGameList(Box, D.Downloads, "BulletinN64.ini", Files);
            if (I == 100) {
                RssAt100 = ResidentKiB();
                FdsAt100 = OpenDescriptors();
            }
        }
    }
    SetBaseUrlsForTesting("", "");
    State.counters["rss_kib_at_100"] = static_cast<double>(RssAt100);
    State.counters["rss_kib_at_1000"] = static_cast<double>(ResidentKiB());
    State.counters["fds_at_100"] = static_cast<double>(FdsAt100);
    State.counters["fds_at_1000"] = OpenDescriptors();
}
BENCHMARK(ThousandDownloads)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the click to the list box, all three in the same run against the same nginx: the list
// downloaded whole without a copy; shown from its copy working offline; shown from its copy after
// the server answered the conditional request with 304. The ratios are download time over copy
// time (above 1: the copy is faster); the last one compares the bytes alone, before the list box.
void GameListFromCopy(benchmark::State& State) {
    TBenchSite Site(0);
    Site.AddFile("lists/BulletinN64.ini", GameList(10000));
    if (!Site.StartNginx()) return State.SkipWithError("nginx is not available");
    SetBaseUrlsForTesting(Site.Url("/lists/"), Site.Url("/club/"));
    QTemporaryDir Cache;
    TOfflineCopies Copies(Cache.path());
    TDownloader Plain, Copying;
    Copying.Downloads.SetCopies(&Copies);
    const auto Show = [](TDownloader& D) {
        TListBox Box(13, nullptr);
        Box.resize(409, 161);
        TStringList Files;
        // Events the previous list left are handled before the clock starts: neither way pays
        // for them.
        QApplication::processEvents();
        const double Time = Seconds([&] {
            FetchGameList(Box, D.Downloads, "BulletinN64.ini", Files);
            Box.setCurrentRow(0);
            Pump(Box);
        });
        return Box.count() == 10000 ? Time : -1.0;
    };
    if (Show(Copying) < 0) return State.SkipWithError("rows missing");  // makes the copy
    double Downloaded = 0, Offline = 0, NotModified = 0, BytesDownloaded = 0, BytesFromCopy = 0;
    const std::string Url = ListServerBaseUrl() + "BulletinN64.ini";
    for (auto _ : State) {
        Copying.Downloads.SetOffline(true);
        Offline += Show(Copying);
        Copying.Downloads.SetOffline(false);
        NotModified += Show(Copying);
        if (Copying.Client.StatusCode() != 304) State.SkipWithError("no 304 from the server");
        Downloaded += Show(Plain);
        // The bytes alone, without the list box.
        BytesDownloaded += Seconds([&] { Plain.Downloads.FetchBytes(Url); });
        Copying.Downloads.SetOffline(true);
        BytesFromCopy += Seconds([&] { Copying.Downloads.FetchBytes(Url); });
        Copying.Downloads.SetOffline(false);
    }
    SetBaseUrlsForTesting("", "");
    const double N = static_cast<double>(State.iterations());
    State.counters["download_s"] = Downloaded / N;
    State.counters["copy_s"] = Offline / N;
    State.counters["after_304_s"] = NotModified / N;
    State.counters["download_vs_copy"] = Downloaded / Offline;
    State.counters["download_vs_304"] = Downloaded / NotModified;
    State.counters["bytes_download_vs_copy"] = BytesDownloaded / BytesFromCopy;
}
BENCHMARK(GameListFromCopy)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
