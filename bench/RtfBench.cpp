// Loading Rich Text Format into the rich-text view: every hostile shape at 100 KB and at 1 MB,
// with the ratio of the two (about 10 when loading grows linearly), and a 2 MB news bulletin
// opened in the view beside two yardsticks measured in the same run: the reader alone, and Qt
// showing the same text as plain text (QTextDocument::setPlainText and its layout); and a long
// line of tabs with tab stops beside the same line without them.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QTextDocument>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/RichEdit.h"
#include "controls/RtfShapes.h"
#include "controls/rtf/RtfDocument.h"
#include "controls/rtf/RtfReader.h"
#include "core/Streams.h"

namespace {

template <class F>
double Seconds(F&& Run) {
    const auto Start = std::chrono::steady_clock::now();
    Run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// The reader alone, into a sink that only counts, to tell its share from Qt's.
class TCountingSink : public TRtfSink {
public:
    size_t Chars = 0;
    void Text(std::u16string_view C, const TRtfTextStyle&, const TRtfParaFormat&) override {
        Chars += C.size();
    }
    void ParagraphEnd(const TRtfParaFormat&) override { ++Chars; }
    void CellEnd(const TRtfParaFormat&) override { ++Chars; }
    void RowEnd() override {}
    void RowDefinition(const std::vector<TRtfCellDef>&) override {}
    void DefaultTabWidth(int32_t) override {}
    void DocumentEnd(const TRtfParaFormat&) override {}
};

size_t ReadOnly(const std::string& Rtf) {
    TCountingSink Sink;
    TRtfReader(Sink).Read(Rtf);
    return Sink.Chars;
}

// The view as the news window has it: its size and scroll bars, shown before the bulletin comes.
struct TNewsView {
    TRichEdit View;
    TNewsView() {
        View.resize(449, 162);
        View.setReadOnly(false);
        View.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        View.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        View.show();
        QCoreApplication::processEvents();
    }
    void Load(const std::string& Bytes) {
        TMemoryStream S;
        S.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
        S.SetPosition(0);
        View.LoadFromStream(S);
    }
    void LayOutWhole() { benchmark::DoNotOptimize(View.document()->documentLayout()->documentSize()); }
    void ShowFirstScreen() { benchmark::DoNotOptimize(View.grab()); }
};

// Loading whole: read, built and laid out to its end.
double OpenInView(const std::string& Bytes) {
    TNewsView V;
    return Seconds([&] {
        V.Load(Bytes);
        V.LayOutWhole();
    });
}

struct TPhases {
    double Read = 0, Build = 0, Layout = 0, Open = 0;
};

TPhases Measure(const std::string& Rtf) {
    TPhases P;
    P.Read = Seconds([&] { benchmark::DoNotOptimize(ReadOnly(Rtf)); });
    QTextDocument Document;
    P.Build = Seconds([&] { LoadRtfDocument(Document, Rtf); });
    Document.setTextWidth(430);
    P.Layout = Seconds([&] { benchmark::DoNotOptimize(Document.documentLayout()->documentSize()); });
    P.Open = OpenInView(Rtf);
    return P;
}

void LoadShape(benchmark::State& State, const TRtfShape* Shape) {
    // KELVARA_RTF_BENCH_KB sets the smaller size (the larger is ten times it); 100 by default.
    const char* Kb = std::getenv("KELVARA_RTF_BENCH_KB");
    const size_t SmallBytes = (Kb ? std::strtoul(Kb, nullptr, 10) : 100) * 1000;
    const std::string Small = Shape->Make(SmallBytes);
    const std::string Large = Shape->Make(10 * SmallBytes);
    for (auto _ : State) {
        TPhases S = Measure(Small);
        TPhases L = Measure(Large);
        State.SetIterationTime(L.Open);
        State.counters["open_100K_s"] = S.Open;
        State.counters["open_1M_s"] = L.Open;
        State.counters["ratio"] = L.Open / std::max(S.Open, 1e-9);
        State.counters["read_1M_s"] = L.Read;
        State.counters["build_1M_s"] = L.Build;
        State.counters["layout_1M_s"] = L.Layout;
    }
}

void OpenBulletin(benchmark::State& State) {
    const std::string Rtf = RtfBulletin(2 * 1024 * 1024);
    for (auto _ : State) {
        // Opened: loaded and its first screen drawn, which is when the reader sees it; Qt lays the
        // rest out afterwards a step at a time, between events, as QTextEdit always does.
        TNewsView V;
        const double Open = Seconds([&] {
            V.Load(Rtf);
            V.ShowFirstScreen();
        });
        const double Rest = Seconds([&] { V.LayOutWhole(); });
        const QString Text = V.View.document()->toPlainText();
        const double Reader = Seconds([&] { benchmark::DoNotOptimize(ReadOnly(Rtf)); });
        TNewsView P;
        const double PlainText = Seconds([&] {
            P.View.setPlainText(Text);
            P.ShowFirstScreen();
        });
        const double PlainRest = Seconds([&] { P.LayOutWhole(); });
        State.SetIterationTime(Open);
        State.counters["open_s"] = Open;
        State.counters["target_s"] = 0.25;
        State.counters["rest_s"] = Rest;
        State.counters["reader_s"] = Reader;
        State.counters["plain_open_s"] = PlainText;
        State.counters["plain_rest_s"] = PlainRest;
        std::printf("2 MB news bulletin opened (loaded, first screen drawn): %.3f s, target at most "
                    "0.25 s; yardsticks: the reader alone %.3f s, the same text shown by "
                    "QTextEdit::setPlainText %.3f s. Laying out the rest afterwards: %.3f s "
                    "(plain text %.3f s)\n",
                    Open, Reader, PlainText, Rest, PlainRest);
    }
}
BENCHMARK(OpenBulletin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A line of tabs past the paragraph's own tab stops beside the same line without stops, which Qt
// lays out at a constant cost a tab: with its stops the line should cost about as much.
void OpenTabLine(benchmark::State& State) {
    const std::string WithStops = RtfShape("tabs-past-stops", 1000 * 1000);
    const std::string Without = RtfShape("tabs", 1000 * 1000);
    for (auto _ : State) {
        const double Open = OpenInView(WithStops);
        const double Yardstick = OpenInView(Without);
        State.SetIterationTime(Open);
        State.counters["open_s"] = Open;
        State.counters["target_s"] = 3;
        State.counters["without_stops_s"] = Yardstick;
        std::printf("1 MB line of tabs past its paragraph's tab stops opened (laid out whole): "
                    "%.3f s, target at most 3 s; yardstick: the same line without tab stops "
                    "%.3f s\n",
                    Open, Yardstick);
    }
}
BENCHMARK(OpenTabLine)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

const bool Registered = [] {
    for (const TRtfShape& Shape : RtfShapes()) {
        benchmark::RegisterBenchmark((std::string("LoadShape/") + Shape.Name).c_str(), LoadShape,
                                     &Shape)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
    return true;
}();

}  // namespace
