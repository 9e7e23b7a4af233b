// Loading a large Rich Text Format document into the rich-text view's document.
#include <benchmark/benchmark.h>

#include <QTextDocument>
#include <string>

#include "controls/rtf/RtfDocument.h"
#include "controls/rtf/RtfReader.h"

namespace {

// About Bytes of word-processor-like text: font and colour tables, headings, formatted runs,
// Unicode escapes, bulleted lists and a table every so often.
std::string LargeDocument(size_t Bytes) {
    std::string D =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 DejaVu Serif;}"
        "{\\f1\\fswiss\\fcharset0 DejaVu Sans;}{\\f2\\fnil\\fcharset2 Symbol;}}"
        "{\\colortbl;\\red31\\green58\\blue147;\\red192\\green0\\blue0;}"
        "{\\stylesheet{\\s0 Normal;}{\\s1 Heading 1;}}{\\info{\\title Bench}}\n";
    for (int Section = 0; D.size() < Bytes; ++Section) {
        D += "\\pard\\plain\\s1\\sb240\\sa120\\f1\\fs32\\b\\cf1 Section " +
             std::to_string(Section) + "\\par\n";
        for (int P = 0; P < 6; ++P) {
            D += "\\pard\\plain\\sa140\\qj\\f0\\fs24 The club met on {\\b Thursday} and tested "
                 "{\\i forty} new codes for the caf\\'e9 corner, \\u8220\\'93quoted\\u8221\\'94 "
                 "in the notes {\\cf2\\ul with colour} \\endash  and a few more words to make a "
                 "line of ordinary length.\\par\n";
        }
        for (int L = 0; L < 3; ++L) {
            D += "{\\listtext\\pard\\plain\\f2\\'b7\\tab}\\pard\\li720\\fi-360\\tx720 Item " +
                 std::to_string(L) + " of the list\\par\n";
        }
        if (Section % 4 == 0) {
            D += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Console\\cell Codes\\cell\\row\n"
                 "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Sega Saturn\\cell 64\\cell\\row\n";
        }
    }
    return D + "}";
}

void LoadLargeRtf(benchmark::State& State) {
    const std::string Rtf = LargeDocument(2 * 1024 * 1024);
    for (auto _ : State) {
        QTextDocument Document;
        LoadRtfDocument(Document, Rtf);
        benchmark::DoNotOptimize(Document.characterCount());
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) *
                            static_cast<int64_t>(Rtf.size()));
}
BENCHMARK(LoadLargeRtf)->Unit(benchmark::kMillisecond);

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
    void RowDefinition(const std::vector<int32_t>&) override {}
    void DefaultTabWidth(int32_t) override {}
    void DocumentEnd(const TRtfParaFormat&) override {}
};

void ReadLargeRtf(benchmark::State& State) {
    const std::string Rtf = LargeDocument(2 * 1024 * 1024);
    for (auto _ : State) {
        TCountingSink Sink;
        TRtfReader(Sink).Read(Rtf);
        benchmark::DoNotOptimize(Sink.Chars);
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) *
                            static_cast<int64_t>(Rtf.size()));
}
BENCHMARK(ReadLargeRtf)->Unit(benchmark::kMillisecond);

}  // namespace
