#pragma once
// The byte-level changes the fuzz drivers share, each bounded in size.
#include <random>
#include <string>

enum class TByteMutation { FlipBit, InsertByte, DeleteRun, CutEnd };

inline void MutateBytes(std::string& D, std::mt19937& Rng, TByteMutation Kind) {
    auto Pick = [&](size_t N) { return N == 0 ? size_t(0) : size_t(Rng() % N); };
    switch (Kind) {
        case TByteMutation::FlipBit:
            if (!D.empty()) D[Pick(D.size())] ^= char(1 << (Rng() % 8));
            break;
        case TByteMutation::InsertByte:
            D.insert(D.begin() + static_cast<long>(Pick(D.size() + 1)), char(Rng()));
            break;
        case TByteMutation::DeleteRun: {
            const size_t At = Pick(D.size());
            D.erase(At, 1 + Pick(64));
            break;
        }
        case TByteMutation::CutEnd:
            D.resize(Pick(D.size() + 1));
            break;
    }
}
