// Drives the response reception's fuzz target with seeds and seeded mutations of them, for a
// bounded number of inputs and seconds, so that the suite and its sanitizer build run it. The
// target itself checks every input and stops the program on a fault.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

constexpr uint8_t CloseEnding = 0, ResetEnding = 1, HeadRequest = 2, KeptConnections = 4,
                  NextAtOnce = 8;
// Between the scripts of kept requests; '@' in script k becomes request k's tag (two bytes).
const std::string Next = "\x01";

// An input as the target reads it: flags, the number of cuts, the piece sizes, the response.
std::string Input(uint8_t Flags, const std::vector<uint8_t>& Sizes, const std::string& Response) {
    std::string S(1, static_cast<char>(Flags));
    S += static_cast<char>(Sizes.size());
    for (const uint8_t Size : Sizes) S += static_cast<char>(Size - 1);
    return S + Response;
}

const std::string KTokens[] = {
    "HTTP/1.0 200 OK\r\n", "HTTP/1.1 100 Continue\r\n", "HTTP/1.1 103 Early Hints\r\n",
    "HTTP/1.0 204 No Content\r\n", "HTTP/1.0 304 Not Modified\r\n", "HTTP/1.0 404 Not Found\r\n",
    "HTTP/1.0 500 Oops\r\n", "HTTP/1.0 302 Found\r\n", "HTTP/1.2 200 OK\r\n", "HTTP/2 200\r\n",
    "HTTP/1.1 101 Switching\r\n", "Content-Length: 4\r\n", "Content-Length:10\r\n",
    "Content-Length: 4, 4\r\n", "Content-Length: +1\r\n", "Content-Length: 99999999999999999999\r\n",
    "content-length:\t0 \r\n", "Location: /x\r\n", "Location:http://127.0.0.1:1/\r\n",
    "Content-Type: text/html\r\n", "WWW-Authenticate: Basic\r\n", " folded\r\n", "X: y\r\n",
    "\r\n", "\n", "\r", ":", " ", std::string(1, '\0'), "body", std::string(300, 'b'),
    std::string(9000, 'h'), Next, "@", "HTTP/1.1 200 OK\r\n", "Transfer-Encoding: chunked\r\n",
    "Connection: close\r\n", "6\r\n@body\r\n0\r\n\r\n"};

std::vector<std::string> Seeds() {
    const std::string Ok = "HTTP/1.0 200 OK\r\n";
    const std::string Responses[] = {
        Ok + "Content-Length: 4\r\n\r\nbody",
        Ok + "\r\n" + std::string(5000, 'x'),
        Ok + "Content-Length: 100\r\n\r\nshort",
        "HTTP/1.1 100 Continue\r\n\r\n" + Ok + "Content-Type:\ttext/plain \r\n\r\nafter 100",
        "HTTP/1.0 204 No Content\r\nContent-Length: 5\r\n\r\nstray",
        "HTTP/1.0 304 Not Modified\r\n\r\n",
        "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic\r\n realm=\"x\"\r\n\r\nlogin",
        "HTTP/1.0 500 Oops\r\n",
        "HTTP/1.0 302 Found\r\nLocation: /elsewhere\r\n\r\nmoved",
        Ok + "Content-Length: 1, 2\r\n\r\nb",
        "HTTP/2 200\r\n\r\nbody",
        "",
    };
    std::vector<std::string> All;
    for (const auto& R : Responses) {
        All.push_back(Input(CloseEnding, {}, R));
        All.push_back(Input(ResetEnding, {7, 1, 30}, R));
        All.push_back(Input(HeadRequest, {20}, R));
    }
    // Kept requests, each answer tagged, with stray bytes after some: a second response, a CRLF,
    // a body longer than its length, a body after a 204, chunks followed by more.
    const std::string Own = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n@body";
    const std::string Chunked =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\n@body\r\n0\r\n\r\n";
    const std::string Kept[] = {
        Own + Own + Next + Own + "\r\n" + Next + Own + "@more" + Next + Own,
        Chunked + "@x" + Next + "HTTP/1.1 204 No Content\r\n\r\n@no" + Next + Own,
        "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 6\r\n\r\n@body" + Next + Own +
            Next + "HTTP/1.1 200 OK\r\n\r\n@to the close" + Next + Own,
    };
    for (const auto& R : Kept) {
        All.push_back(Input(KeptConnections, {}, R));
        All.push_back(Input(KeptConnections | ResetEnding, {40, 3, 9}, R));
        All.push_back(Input(KeptConnections | HeadRequest, {}, R));
        All.push_back(Input(KeptConnections | NextAtOnce, {}, R));
        All.push_back(Input(KeptConnections | NextAtOnce | ResetEnding, {40, 3, 9}, R));
    }
    return All;
}

void Mutate(std::string& D, std::mt19937& Rng) {
    const size_t Head = 2 + (D.size() > 1 ? static_cast<uint8_t>(D[1]) & 0x0F : 0);
    const size_t At = D.empty() ? 0 : Rng() % (D.size() + 1);
    switch (Rng() % 5) {
        case 0:  // the flags, the cuts or a size
            if (!D.empty()) D[Rng() % std::min(D.size(), Head)] = static_cast<char>(Rng());
            break;
        case 1:
            D.insert(At, KTokens[Rng() % std::size(KTokens)]);
            break;
        case 2:
            if (At < D.size()) D.erase(At, 1 + Rng() % 40);
            break;
        case 3:
            if (At < D.size()) D[At] = static_cast<char>(Rng());
            break;
        case 4:
            if (At < D.size()) D.insert(At, D.substr(At, 1 + Rng() % 60));
            break;
    }
}

int RunTarget(const std::string& D) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(D.data()), D.size());
}

TEST(HttpReceiveFuzz, SeedsAndSeededMutationsEndWithoutAFault) {
    // Seeds for the stand-alone fuzzer, when asked for: one file each.
    if (const char* Folder = std::getenv("KELVARA_HTTP_FUZZ_SEEDS")) {
        int N = 0;
        for (const auto& S : Seeds())
            std::ofstream(std::string(Folder) + "/seed" + std::to_string(N++), std::ios::binary)
                << S;
    }
    const char* Env = std::getenv("KELVARA_FUZZ_SECONDS");
    const double Seconds = Env ? std::atof(Env) : 5.0;
    // A longer run, asked for through the environment, is bounded by its time alone.
    const int MaxInputs = Env ? std::numeric_limits<int>::max() : 300;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
    const char* Last = std::getenv("KELVARA_FUZZ_LAST");

    const std::vector<std::string> All = Seeds();
    for (const auto& S : All) ASSERT_EQ(RunTarget(S), 0);
    std::mt19937 Rng(20261213);
    int Inputs = 0, Resets = 0, Kept = 0;
    while (Inputs < MaxInputs && (Inputs < 50 || std::chrono::steady_clock::now() < Deadline)) {
        std::string D = All[Rng() % All.size()];
        for (int N = 1 + static_cast<int>(Rng() % 5); N > 0; --N) Mutate(D, Rng);
        if (Last) std::ofstream(Last, std::ios::binary | std::ios::trunc) << D;
        ASSERT_EQ(RunTarget(D), 0);
        Resets += !D.empty() && (D[0] & ResetEnding);
        Kept += !D.empty() && (D[0] & KeptConnections);
        ++Inputs;
    }
    // Both endings and kept connections were exercised; a fault would have stopped the program.
    EXPECT_GT(Resets, 0);
    EXPECT_LT(Resets, Inputs);
    EXPECT_GT(Kept, 0);
    std::printf("fuzzed %d inputs (%d ending in a reset, %d over kept connections)\n", Inputs,
                Resets, Kept);
}

}  // namespace
