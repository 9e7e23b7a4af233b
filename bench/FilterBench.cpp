// Filtering the code browser's list as you type: a keystroke's update of the shown list of
// 100,000 games (the field's words matched against the folded names, the rows found given to the
// list in one reset, the list drawn), beside a plain scan of the same names in the same run:
// std::string::find of each word in each lowercased name. Target: at most 20 ms a keystroke.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <cctype>

#include "BenchServers.h"
#include "app/windows/ListBox.h"
#include "app/windows/ListFilter.h"
#include "app/windows/NameFilter.h"

namespace {
constexpr int Games = 100000;

// Names of three words and a number, the words mixed so that each query finds a share of them.
QStringList GameNames() {
    const char* const Firsts[] = {"Orbit", "Striker", "Mega", "Super", "Tiny", "Street", "Dark",
                                  "Royal", "Neon", "Wild", "Iron", "Lucky", "Solar"};
    const char* const Seconds_[] = {"Yeti", "Kart", "Soccer", "Quest", "Fighter", "Island",
                                    "Ninja", "Dragon", "Pinball", "Golf", "Tennis"};
    const char* const Thirds[] = {"Rally", "Deluxe", "Turbo", "Legends", "Adventure", "Arena",
                                  "Party", "World"};
    QStringList Names;
    Names.reserve(Games);
    for (int I = 0; I < Games; ++I)
        Names.push_back(QString("%1 %2 %3 %4")
                            .arg(Firsts[I % 13], Seconds_[(I / 13) % 11], Thirds[(I / 143) % 8])
                            .arg(I));
    return Names;
}

std::vector<std::string> LowerCased(const QStringList& Names) {
    std::vector<std::string> Lower;
    Lower.reserve(static_cast<size_t>(Names.size()));
    for (const QString& Name : Names) {
        std::string S = Name.toStdString();
        std::transform(S.begin(), S.end(), S.begin(),
                       [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
        Lower.push_back(std::move(S));
    }
    return Lower;
}

// The yardstick: every word found with std::string::find in every name.
size_t PlainScan(const std::vector<std::string>& Names, const std::vector<std::string>& Words) {
    std::vector<int> Found;
    for (size_t I = 0; I < Names.size(); ++I)
        if (std::all_of(Words.begin(), Words.end(), [&](const std::string& W) {
                return Names[I].find(W) != std::string::npos;
            }))
            Found.push_back(static_cast<int>(I));
    benchmark::DoNotOptimize(Found.data());
    return Found.size();
}

std::vector<std::string> Words(const QString& Query) {
    std::vector<std::string> W;
    for (const QString& Word : Query.toLower().split(u' ', Qt::SkipEmptyParts))
        W.push_back(Word.toStdString());
    return W;
}

// Types each of Typed into the field in turn (each one keystroke from the one before) and times
// each update against the plain scan for the same words; the field is emptied between rounds.
void FilterAsTyped(benchmark::State& State, std::vector<QString> Typed) {
    const QStringList Names = GameNames();
    const std::vector<std::string> Lower = LowerCased(Names);
    QWidget Window;
    Window.resize(461, 280);
    auto* List = new TListBox(13, &Window);
    List->setGeometry(32, 56, 409, 161);
    List->addItems(Names);
    TListFilter Filter(Window, *List);
    Window.show();
    QApplication::processEvents();
    // The names are folded once, as the list arrives (not part of any keystroke).
    const double Fold = Seconds([&] { Filter.FoldNames(); });

    // The matching alone, without the list, to tell the two apart.
    const TFoldedNames Folded(Names.join(u'\n'), Games);
    double Keystrokes = 0, Slowest = 0, Scans = 0, Matches = 0;
    for (auto _ : State) {
        for (const QString& Text : Typed) {
            const double Time = Seconds([&] {
                Filter.Field()->setText(Text);
                Window.repaint();
            });
            Keystrokes += Time;
            Slowest = std::max(Slowest, Time);
            Matches += Seconds([&] { benchmark::DoNotOptimize(Folded.Matching(QueryWords(Text))); });
            size_t Scanned = 0;
            Scans += Seconds([&] { Scanned = PlainScan(Lower, Words(Text)); });
            if (Scanned != static_cast<size_t>(List->count()))
                return State.SkipWithError("the filter and the scan found different games");
        }
        Filter.Clear();
        QApplication::processEvents();
    }
    const double N = static_cast<double>(State.iterations() * Typed.size());
    State.counters["keystroke_ms"] = 1000 * Keystrokes / N;
    State.counters["slowest_ms"] = 1000 * Slowest;
    State.counters["slowest_ms_target"] = 20;
    State.counters["scan_ms"] = 1000 * Scans / N;
    State.counters["match_ms"] = 1000 * Matches / N;
    State.counters["keystroke_vs_scan"] = Keystrokes / Scans;
    State.counters["fold_once_ms"] = 1000 * Fold;
}

BENCHMARK_CAPTURE(FilterAsTyped, OneWord, std::vector<QString>{"rally"})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FilterAsTyped, TwoWords, std::vector<QString>{"rally orbit"})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FilterAsTyped, LetterByLetter,
                  std::vector<QString>{"s", "st", "str", "stri", "strik", "strike", "striker"})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
}  // namespace
