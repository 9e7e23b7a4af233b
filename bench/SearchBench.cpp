// Searching every code of 10,000 code pages held as offline copies: the first search after start
// (the copies read, their codes read, the index made, the query run) beside the yardstick of
// reading the same copies' bytes in the same run, and a keystroke's search after that. Targets:
// the first search within 1 s, a keystroke within 50 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <random>

#include "BenchServers.h"
#include "CodePages.h"
#include "app/documents/CodeSearch.h"
#include "app/documents/OfflineCopies.h"
#include "codes/PageCodes.h"

namespace {

// The number of pages kept as offline copies and searched in every iteration.
constexpr int PageCount = 10000;

// A Nintendo 64 page as the club writes them: the master code, a note, a table of 4 to 12 codes,
// some of two lines.
std::string MakePage(std::mt19937& Rng, int Index) {
    static const char* const Names[] = {"Infinite lives",  "Max money",     "Have all keys",
                                        "Level select",    "Moon jump",     "Debug menu",
                                        "Infinite health", "Slow motion",   "Always first place",
                                        "Big head mode",   "Infinite ammo", "Walk through walls"};
    // Each page opens with a title and heading carrying its index, then a master code of "80", six
    // hex digits and four hex digits.
    std::string Page =
        "<html><head><title>Game " + std::to_string(Index) + "</title></head><body><h2>Game " +
        std::to_string(Index) + "</h2>\n<p>Master code (must be on): <tt>80" + RandomHex(Rng, 6) + " " +
        RandomHex(Rng, 4) + "</tt></p>\nNOTE: enter the master code first.\n<table border=\"1\">\n";
    // 4 + Rng() % 9 gives between 4 and 12 rows.
    for (int Row = 4 + int(Rng() % 9); Row > 0; --Row) {
        std::string Cell = "80" + RandomHex(Rng, 6) + " " + RandomHex(Rng, 4);
        // Rng() % 10 < 3 holds for three values in ten, so about 30% of cells get a second code
        // line.
        if (Rng() % 10 < 3) Cell += "<br>\n80" + RandomHex(Rng, 6) + " " + RandomHex(Rng, 4);
        // The name is drawn from the twelve entries of Names.
        Page += "<tr><td>" + std::string(Names[Rng() % 12]) + "</td><td>" + Cell + "</td></tr>\n";
    }
    return Page + "</table>\n<p>Have fun! Mail your codes to the club.</p></body></html>\n";
}

// Reads a file through plain POSIX calls, the cheapest way to get the copy's bytes; a file that
// cannot be opened yields an empty string.
std::string ReadFile(const QString& Path) {
    std::string Bytes;
    const int Fd = open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) return Bytes;
    char Buffer[65536];
    for (ssize_t N; (N = read(Fd, Buffer, sizeof Buffer)) > 0;) Bytes.append(Buffer, size_t(N));
    close(Fd);
    return Bytes;
}

void SearchHeldPages(benchmark::State& State) {
    // The temporary folder and every copy in it are removed when Cache goes out of scope at the
    // end.
    QTemporaryDir Cache;
    const QString Folder = Cache.path() + "/kelvara";
    std::vector<TPageToSave> Pages;
    {
        // The Copies made here is destroyed at the end of the block, so each timed first search
        // opens its own.
        TOfflineCopies Copies(Folder);
        // A fixed seed gives the same 10,000 pages on every run.
        std::mt19937 Rng(7);
        for (int I = 0; I < PageCount; ++I) {
            Pages.push_back({"Game " + std::to_string(I),
                             "http://club.example/n64/game" + std::to_string(I) + ".htm"});
            // A copy that cannot be kept skips the whole benchmark, since the search would then
            // run over fewer pages.
            if (!Copies.Keep({Pages.back().Url, "", "", "", QDateTime::currentDateTimeUtc(),
                              MakePage(Rng, I)}))
                return State.SkipWithError("a copy could not be kept");
        }
    }
    const TPageCodeReader Read = [](std::string_view Page) {
        return ReadPageCodes(Page, TCodeGrammar::Nintendo64);
    };
    // The prefixes a user types on the way to one query, each searched as a keystroke of its own:
    // eight in all.
    const char* const Typed[] = {"i",
                                 "in",
                                 "inf",
                                 "infinite",
                                 "infinite l",
                                 "infinite liv",
                                 "infinite lives 8",
                                 "infinite lives 80"};
    double First = 0, Bytes = 0, Keystrokes = 0;
    size_t Codes = 0, Found = 0;
    for (auto _ : State) {
        TLoadedCodes Loaded;
        // The first search covers opening the copies, reading every page's codes, building the
        // index and running a single query.
        First += Seconds([&] {
            TOfflineCopies Copies(Folder);
            Loaded = LoadHeldCodes(Copies, Pages, Read);
            Found += Loaded.Index.Search("infinite lives").size();
        });
        Codes = Loaded.Index.Size();
        size_t Held = 0;
        // The yardstick reads the same copies' files, so the first search can be set against the
        // bare cost of their bytes.
        const TOfflineCopies Copies(Folder);
        Bytes += Seconds([&] {
            for (const TPageToSave& Page : Pages) Held += ReadFile(Copies.PathOf(Page.Url)).size();
        });
        // If every read came back empty, the yardstick measured nothing.
        if (Held == 0) State.SkipWithError("no copy could be read");
        Keystrokes += Seconds([&] {
            for (const char* Query : Typed) Found += Loaded.Index.Search(Query).size();
        });
    }
    // Found sums the results of the first search and of the keystrokes, so either finding
    // something passes.
    if (Found == 0 || Codes == 0) State.SkipWithError("nothing was found");
    const double N = double(State.iterations());
    State.counters["codes"] = double(Codes);
    State.counters["first_search_s"] = First / N;
    State.counters["first_search_s_target"] = 1.0;
    State.counters["read_copies_bytes_s"] = Bytes / N;
    // How many times longer the first search takes than just reading the copies' bytes.
    State.counters["first_search_vs_reading"] = First / Bytes;
    // The total is averaged per iteration and per keystroke: for example 1.2 s over 3 iterations
    // of 8 searches is 1.2 / 3 / 8 × 1000 = 50 ms.
    State.counters["keystroke_ms"] = Keystrokes / N / std::size(Typed) * 1000;
    State.counters["keystroke_ms_target"] = 50;
}
BENCHMARK(SearchHeldPages)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
