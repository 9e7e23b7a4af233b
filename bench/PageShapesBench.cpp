// Reading the codes of pages whose mark-up once held the parser for minutes (misplaced end tags,
// one tag of 200,000 attributes, elements nested a hundred thousand deep, ...) beside a plain
// code page of the same size, read in the same run: each may cost at most 3 times the plain one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

#include "BenchTargets.h"
#include "codes/PageCodes.h"

namespace {

// The highest ratio of shape time to plain time that ReportRatio is given as the target.
constexpr double KTargetRatio = 3.0;

// Reserving the full size up front means appending never reallocates.
std::string Repeated(const std::string& Text, size_t Times) {
    std::string Out;
    Out.reserve(Text.size() * Times);
    for (size_t I = 0; I < Times; ++I) Out += Text;
    return Out;
}

// A club page's table: a name and a code line per row, to Bytes.
std::string PlainPage(size_t Bytes) {
    // Rows are appended until the page reaches Bytes, so it overshoots by at most one row plus the
    // closing tags.
    std::string Page = "<html><body><p>Master code (must be on): <tt>F1096A8C 2400</tt></p><table>\n";
    for (size_t I = 0; Page.size() < Bytes; ++I) {
        char Code[32];
        std::snprintf(Code, sizeof Code, "80%06zX %04zX", I % 0x1000000, I % 0x10000);
        Page += "<tr><td><b>Infinite lives " + std::to_string(I) +
                "</b></td><td><font face=\"Courier New\" size=\"2\">" + Code + "</font></td></tr>\n";
    }
    return Page + "</table></body></html>";
}

// A named page maker; the page is built only when its benchmark starts, not at static
// initialization.
struct TShape {
    const char* Name;
    std::function<std::string()> Page;
};

// Each shape's size follows from its counts, for example 100,000 copies of "<b>" and 100,000 of
// "</i>" make 700,000 bytes.
const TShape KShapes[] = {
    {"misplaced_end_tags_100k", [] { return Repeated("<b>", 100000) + Repeated("</i>", 100000); }},
    {"misplaced_end_tags_300k", [] { return Repeated("<b>", 300000) + Repeated("</i>", 300000); }},
    {"misplaced_end_tags_once_opened", [] { return "<i></i>" + Repeated("<b>", 100000) + Repeated("</i>", 100000); }},
    {"attributes_200k_on_one_tag",
     [] {
         // A single start tag is grown to 200,000 attributes named a0, a1 and so on, with one
         // short paragraph of text after it.
         std::string Tag = "<p";
         for (int I = 0; I < 200000; ++I) Tag += " a" + std::to_string(I);
         return Tag + ">Lives: 80000000 0001</p>";
     }},
    {"end_tags_a_deep_element_keeps", [] { return "<b>" + Repeated("<div>", 70000) + Repeated("</b>", 70000); }},
    {"misplaced_body_tags", [] { return Repeated("<div>", 60000) + Repeated("<body>", 60000); }},
    {"unclosed_divs", [] { return Repeated("<div>", 140000); }},
    {"unclosed_tables", [] { return Repeated("<table><tr><td>", 47000); }},
    {"unclosed_lists", [] { return Repeated("<ul><li>", 88000); }},
    {"paragraphs", [] { return Repeated("<p>", 233000); }},
    {"a_huge_comment", [] { return "<!--" + Repeated("- -- <p>x</p> ", 50000) + "-->"; }},
    {"tags_never_ended", [] { return Repeated("<b", 350000); }},
    {"unknown_elements", [] { return Repeated("<x>", 233000); }},
    {"dropped_references", [] { return "<p>" + Repeated("&#0;&#xD800;", 58000); }},
};

// The plain page is built to the shape's own size, so the two are compared byte for byte.
void BM_PageShape(benchmark::State& State, const TShape* Shape) {
    const std::string Page = Shape->Page();
    const std::string Plain = PlainPage(Page.size());
    double ShapeTime = 0, PlainTime = 0;
    // DoNotOptimize keeps the parse result alive, so the read cannot be optimized away.
    const auto Seconds = [](const std::string& Bytes) {
        const auto Start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadPageCodes(Bytes, TCodeGrammar::Nintendo64));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    };
    // The shape and the plain page are read in turn in each iteration, so both see the same state
    // of the machine.
    for (auto _ : State) {
        ShapeTime += Seconds(Page);
        PlainTime += Seconds(Plain);
    }
    const double Runs = static_cast<double>(State.iterations());
    State.counters["kb"] = static_cast<double>(Page.size()) / 1024;
    State.counters["shape_ms"] = ShapeTime / Runs * 1e3;
    State.counters["plain_ms"] = PlainTime / Runs * 1e3;
    // The ratio is taken of the summed times, not averaged per run.
    ReportRatio(State, "shape_to_plain", ShapeTime / PlainTime, KTargetRatio);
}

// Registration runs during static initialization, and every KShapes entry lives for the whole
// program, so the pointer handed to each benchmark stays valid.
const bool KRegistered = [] {
    for (const TShape& Shape : KShapes)
        benchmark::RegisterBenchmark((std::string("BM_PageShape/") + Shape.Name).c_str(), BM_PageShape, &Shape)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    return true;
}();

}  // namespace
