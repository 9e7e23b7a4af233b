// Reading the codes of 1,000 code pages like the bundled club site's (their consoles, row counts,
// two-line codes and notes varied) beside the yardstick of the program's text path for the same
// pages, measured in the same run: the page's text as the code browser shows it, through
// CodePageTextOf, BreakLongLines and DecodeText. The codes may cost at most 3 times the text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "BenchTargets.h"
#include "CodePages.h"
#include "app/documents/HtmlToText.h"
#include "app/documents/LongLines.h"
#include "codes/PageCodes.h"
#include "text/DecodeText.h"

namespace {

constexpr double KTargetRatio = 3.0;

template <class F>
double Seconds(F&& Run) {
    const auto Start = std::chrono::steady_clock::now();
    Run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

void BM_CodesOfThousandPages(benchmark::State& State) {
    const std::vector<TCodePage>& All = CodePages();
    double CodesTime = 0, TextTime = 0;
    size_t Codes = 0;
    for (auto _ : State) {
        CodesTime += Seconds([&] {
            for (const TCodePage& Page : All) Codes += ReadPageCodes(Page.Bytes, Page.Grammar).size();
        });
        TextTime += Seconds([&] {
            for (const TCodePage& Page : All)
                benchmark::DoNotOptimize(DecodeText(BreakLongLines(CodePageTextOf(AsUtf8IfUtf16(Page.Bytes)))));
        });
    }
    const double Runs = static_cast<double>(State.iterations());
    State.counters["codes_ms"] = CodesTime / Runs * 1e3;
    State.counters["text_ms"] = TextTime / Runs * 1e3;
    State.counters["codes_per_run"] = static_cast<double>(Codes) / Runs;
    ReportRatio(State, "codes_to_text", CodesTime / TextTime, KTargetRatio);
}
BENCHMARK(BM_CodesOfThousandPages)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
