// Drives the reader's fuzz target with seeded mutations of real and tricky documents, for a
// bounded number of inputs and seconds, so that the suite and its sanitizer build run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "controls/RichTextProbe.h"
#include "controls/RtfShapes.h"
#include "controls/rtf/RtfReader.h"
#include "support/ByteMutations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

const std::string_view KTokens[] = {"{",
                                    "}",
                                    "{\\*",
                                    "\\par ",
                                    "\\pard",
                                    "\\plain",
                                    "\\cell ",
                                    "\\row ",
                                    "\\trowd",
                                    "\\cellx99999999999",
                                    "\\intbl ",
                                    "\\nestcell ",
                                    "\\nestrow ",
                                    "\\u-1?",
                                    "\\u65535 ",
                                    "\\u55357\\u56832 ",
                                    "\\uc9 ",
                                    "\\uc-1 ",
                                    "\\'ff",
                                    "\\'",
                                    "\\bin99 ",
                                    "\\bin-1 ",
                                    "\\*",
                                    "{\\fonttbl{\\f0 X;}}",
                                    "{\\colortbl;\\red300;}",
                                    "\\fs99999999999 ",
                                    "\\f-7 ",
                                    "\\cf99 ",
                                    "\\li-99999 ",
                                    "\\fi-2147483648 ",
                                    "\\tx1\\tx2\\tx3\\tx4\\tx5\\tx6\\tx7\\tx8\\tx9",
                                    "{\\pict ",
                                    "{\\upr{",
                                    "{\\*\\ud{",
                                    "\\ansicpg1251 ",
                                    "\\ansicpg932 ",
                                    "\\sl-400\\slmult0 ",
                                    "\\sl999999\\slmult1 ",
                                    "\\line ",
                                    "\\page ",
                                    "\\tab ",
                                    "\\\\",
                                    "\\~",
                                    "\\-",
                                    "\\_",
                                    "\\\n",
                                    "\\v ",
                                    "\\v0 ",
                                    "{\\field{\\*\\fldinst X}{\\fldrslt Y}}",
                                    "{\\listtext\\'b7\\tab}",
                                    "\\deftab0 ",
                                    "\\deftab99999999 ",
                                    "\\qc ",
                                    "\\qj ",
                                    "\r\n",
                                    std::string_view("\0", 1)};

std::vector<std::string> Seeds() {
    std::vector<std::string> S = {
        ReadTestFile("tests/data/rtf/pandoc.rtf"),
        ReadTestFile("tests/data/rtf/writer.rtf"),
        R"({\rtf1\ansi{\fonttbl{\f0\fcharset2 Symbol;}}\trowd\cellx500\intbl a\cell b\cell\row)"
        R"(\pard\intbl\trowd\cellx10\nestcell\nestrow c\cell\row\pard d\par})",
        R"({\rtf1{\*\ud x}{\upr{a}{\*\ud{b}}}\uc2\u8364\'80\'80 {\field{\fldrslt\cell}}\row})",
        "{\\rtf1 " + std::string(300, '{') + "deep" + std::string(300, '}') + "}",
        "plain text\r\nwith lines\rand \x93quotes\x94",
    };
    // Every hostile shape, small enough to mutate quickly; the repeat mutation makes them large.
    for (const TRtfShape& Shape : RtfShapes()) S.push_back(Shape.Make(3000));
    return S;
}

// One of a handful of byte-level changes, each bounded in size.
void Mutate(std::string& D, std::mt19937& Rng, const std::vector<std::string>& All) {
    auto Pick = [&](size_t N) { return N == 0 ? size_t(0) : size_t(Rng() % N); };
    const unsigned Choice = Rng() % 8;
    switch (Choice) {
        case 0:  // flip a bit, insert a byte, delete a run
        case 1:
        case 2:
            MutateBytes(D, Rng, TByteMutation(Choice));
            break;
        case 3:  // insert a control word or brace
            D.insert(Pick(D.size() + 1), KTokens[Pick(std::size(KTokens))]);
            break;
        case 4: {  // repeat a token or a piece of the input many times, up to the target's limit
            std::string Unit(KTokens[Pick(std::size(KTokens))]);
            if (Rng() % 2 && !D.empty()) {
                size_t From = Pick(D.size());
                Unit = D.substr(From, 1 + Pick(32));
            }
            std::string Run;
            const size_t Limit = 256 * 1024 - std::min(D.size(), size_t(128 * 1024));
            for (size_t I = 0, N = 1 + Pick(Rng() % 8 ? 3000 : 60000);
                 I < N && Run.size() + Unit.size() <= Limit; ++I) {
                Run += Unit;
            }
            D.insert(Pick(D.size() + 1), Run);
            break;
        }
        case 5: {  // splice in a piece of another document
            const std::string& Other = All[Pick(All.size())];
            size_t From = Pick(Other.size());
            D.insert(Pick(D.size() + 1), Other.substr(From, 1 + Pick(256)));
            break;
        }
        case 6:
            MutateBytes(D, Rng, TByteMutation::CutEnd);
            break;
        default: {  // a long digit string after some word
            D.insert(Pick(D.size() + 1), "\\fs" + std::string(1 + Pick(40), '9'));
            break;
        }
    }
}

TEST(RtfFuzz, SeededMutationsFindNothing) {
    const char* Env = std::getenv("KELVARA_FUZZ_SECONDS");
    const double Seconds = Env ? std::atof(Env) : 3.0;
    // A longer run, asked for through the environment, is bounded by its time alone.
    const int MaxInputs = Env ? std::numeric_limits<int>::max() : 1500;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);

    // Where to keep the input under test, to reproduce whatever stops the run.
    const char* Last = std::getenv("KELVARA_FUZZ_LAST");
    std::vector<std::string> All = Seeds();
    std::mt19937 Rng(20240611);
    int Inputs = 0, Rich = 0, Plain = 0;
    for (const auto& S : All) {
        ASSERT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(S.data()), S.size()), 0);
    }
    while (Inputs < MaxInputs && (Inputs < 50 || std::chrono::steady_clock::now() < Deadline)) {
        std::string D = All[Rng() % All.size()];
        for (int N = 1 + int(Rng() % 6); N > 0; --N) Mutate(D, Rng, All);
        if (D.size() > 256 * 1024) D.resize(256 * 1024);
        if (Last) std::ofstream(Last, std::ios::binary | std::ios::trunc) << D;
        ASSERT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(D.data()), D.size()), 0);
        (TRtfReader::IsRtf(D) ? Rich : Plain)++;
        ++Inputs;
    }
    // Both readings were exercised; a fault would have ended the program or its sanitizer run.
    EXPECT_GT(Rich, 0);
    EXPECT_GT(Plain, 0);
    std::printf("fuzzed %d inputs (%d as Rich Text Format, %d as plain text)\n", Inputs, Rich,
                Plain);
}

}  // namespace
