// Drives the page codes' fuzz target with seeded mutations of the fixture pages and a bundled
// club page, for a bounded number of inputs and seconds, so that the suite and its sanitizer
// build run it; KELVARA_CODES_FUZZ_SEEDS=FOLDER also writes the seeds for the stand-alone fuzzer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "codes/CodesFixture.h"
#include "support/ByteMutations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

const std::string_view KTokens[] = {"<tr>", "<td>", "</td>", "<br>", "<pre>", "</pre>", "\n\n", "<dt>",
                                    "<dd>", "<li>", "<p>", "</p>", "&nbsp;", "&#0;", "&#xD800;", ": ",
                                    " - ", "\xE2\x80\x94", "NOTE: ", "[note]", "80177bf5 585b",
                                    "00A-17B-E6E", "010563C1", "<!--", "<script>", "\xFF\xFE", "\0"};

std::vector<std::string> Seeds() {
    std::vector<std::string> All;
    for (const TCodePageFixture& Page : CodePageFixtures())
        All.push_back(char(Page.Grammar) + ReadFileBytes(std::string(KV_TEST_DATA) + "/codes/" + Page.File));
    All.push_back(char(TCodeGrammar::Nintendo64) +
                  ReadFileBytes(std::string(KV_SOURCE_DIR) + "/sample-site/club/n64/canyonbadgerrescue.htm"));
    return All;
}

void Mutate(std::string& D, std::mt19937& Rng) {
    if (Rng() % 3 == 0) {
        const std::string_view Token = KTokens[Rng() % std::size(KTokens)];
        D.insert(D.empty() ? 0 : Rng() % D.size(), Token);
    } else {
        MutateBytes(D, Rng, static_cast<TByteMutation>(Rng() % 4));
    }
}

int RunTarget(const std::string& D) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(D.data()), D.size());
}

TEST(PageCodesFuzz, SeedsAndSeededMutationsReadWithoutAFault) {
    const std::vector<std::string> All = Seeds();
    if (const char* Folder = std::getenv("KELVARA_CODES_FUZZ_SEEDS")) {
        int N = 0;
        for (const auto& S : All) std::ofstream(std::string(Folder) + "/seed" + std::to_string(N++), std::ios::binary) << S;
    }
    const char* Env = std::getenv("KELVARA_FUZZ_SECONDS");
    const double Seconds = Env ? std::atof(Env) : 5.0;
    const int MaxInputs = Env ? std::numeric_limits<int>::max() : 20000;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
    for (const auto& S : All) ASSERT_EQ(RunTarget(S), 0);
    std::mt19937 Rng(20261213);
    int Inputs = 0;
    while (Inputs < MaxInputs && (Inputs < 100 || std::chrono::steady_clock::now() < Deadline)) {
        std::string D = All[Rng() % All.size()];
        for (int N = 1 + static_cast<int>(Rng() % 8); N > 0; --N) Mutate(D, Rng);
        ASSERT_EQ(RunTarget(D), 0);  // the target aborts on a malformed code
        ++Inputs;
    }
    std::printf("fuzzed %d inputs\n", Inputs);
}

}  // namespace
