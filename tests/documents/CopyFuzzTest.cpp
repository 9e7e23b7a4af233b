// Drives the offline copies' fuzz target (tests/fuzz/CopyFuzz.cpp) with damaged copies, for a
// bounded number of inputs and seconds, so that the suite and its sanitizer build run it. Some
// inputs are given a checksum that holds again after the damage, so that the reader's checks
// behind the checksum are reached too.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/documents/CopyFormat.h"
#include "fuzz/CopyFuzz.h"
#include "support/ByteMutations.h"

namespace {

std::string CopyBytes(const std::string& Body, const std::string& ETag = "\"v1\"") {
    return *SerializeCopy({CopyFuzzUrl, "Sat, 01 Jan 2000 00:00:00 GMT", ETag,
                           "Sat, 01 Jan 2000 00:00:05 GMT",
                           QDateTime(QDate(2025, 3, 12), QTime(14, 2), Qt::UTC), Body});
}

std::vector<std::string> Seeds() {
    std::string Binary;
    for (int I = 0; I < 256; ++I) Binary += char(I);
    return {
        CopyBytes(""),
        CopyBytes("<p>Racer codes</p>\n"),
        CopyBytes(Binary + "\n\nKelvara offline copy 2\nCRC-32: 00000000\n\n", ""),
        // Larger than the store takes: whole and with its checksum, and still never read.
        CopyBytes(std::string(CopyFuzzStoreBytes, 'x')),
        std::string("Kelvara offline copy 1\nURL: ") + CopyFuzzUrl + "\n\n",
    };
}

// Gives Data's checksum line, if it has one, the value that holds for the rest.
void Rechecksum(std::string& Data) {
    const size_t At = Data.find("\nCRC-32: ");
    if (At == std::string::npos || At + 19 > Data.size()) return;
    const size_t Line = At + 1, Rest = Line + 17;
    uLong Crc = crc32_z(0, nullptr, 0);
    Crc = crc32_z(Crc, reinterpret_cast<const Bytef*>(Data.data()), Line);
    Crc = crc32_z(Crc, reinterpret_cast<const Bytef*>(Data.data() + Rest), Data.size() - Rest);
    char Hex[9];
    std::snprintf(Hex, sizeof Hex, "%08lx", static_cast<unsigned long>(Crc));
    Data.replace(Line + 8, 8, Hex);
}

const char* const Tokens[] = {"\n",
                              "\n\n",
                              ": ",
                              "Size: ",
                              "Size: 18446744073709551616",
                              "Size: 0",
                              "Size: 01",
                              "CRC-32: ",
                              "Saved: ",
                              "Z",
                              "\r",
                              "URL: ",
                              "http://127.0.0.1/club/n64/other.htm"};

void Mutate(std::string& D, std::mt19937& Rng) {
    auto Pick = [&](size_t N) { return N == 0 ? size_t(0) : size_t(Rng() % N); };
    const unsigned Choice = Rng() % 7;
    switch (Choice) {
        case 0:  // flip a bit, insert a byte, delete a run, cut the end off
        case 1:
        case 2:
        case 3:
            MutateBytes(D, Rng, TByteMutation(Choice));
            break;
        case 4:  // grow
            D.append(1 + Pick(100), char(Rng()));
            break;
        case 5:  // a header word where it does not belong
            D.insert(Pick(D.size() + 1), Tokens[Pick(std::size(Tokens))]);
            break;
        default: {  // a digit of the header changed
            const size_t Header = std::min(D.find("\n\n"), D.size());
            const size_t At = Pick(Header);
            if (At < D.size() && D[At] >= '0' && D[At] <= '9') D[At] = char('0' + Rng() % 10);
            break;
        }
    }
}

int FuzzOne(const std::string& D) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(D.data()), D.size());
}

TEST(OfflineCopyFuzz, DamagedCopiesAreNeverShownNorOverRead) {
    const char* Env = std::getenv("KELVARA_FUZZ_SECONDS");
    const double Seconds = Env ? std::atof(Env) : 3.0;
    const int MaxInputs = Env ? std::numeric_limits<int>::max() : 3000;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
    const std::vector<std::string> All = Seeds();
    for (const std::string& S : All) ASSERT_EQ(FuzzOne(S), 0);
    ASSERT_EQ(CopyFuzzCopiesReturned, 3) << "the whole copies the store takes are read";
    std::mt19937 Rng(20250312);
    int Inputs = 0, Rechecksummed = 0;
    while (Inputs < MaxInputs && (Inputs < 100 || std::chrono::steady_clock::now() < Deadline)) {
        std::string D = All[Rng() % (All.size() - 2)];  // the small seeds
        for (int N = 1 + int(Rng() % 4); N > 0; --N) Mutate(D, Rng);
        if (Rng() % 2) {
            Rechecksum(D);
            ++Rechecksummed;
        }
        ASSERT_EQ(FuzzOne(D), 0);
        ++Inputs;
    }
    // A broken rule aborts the target, and the run with it. Some damaged copies whose checksum
    // holds again (an ETag changed, say) are copies all the same, and were read whole.
    EXPECT_GT(Rechecksummed, 0);
    EXPECT_GT(CopyFuzzCopiesReturned, 3);
    std::printf("fuzzed %d damaged copies (%d with their checksum made to hold, %lld returned)\n",
                Inputs, Rechecksummed, static_cast<long long>(CopyFuzzCopiesReturned));
}

}  // namespace
