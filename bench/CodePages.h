#pragma once
// 1,000 code pages like the bundled club site's (their consoles, row counts, two-line codes and
// notes varied), the same every run: what bench_codes times and bench_codes_profile counts.
#include <random>
#include <string>
#include <vector>

#include "codes/Code.h"

struct TCodePage {
    std::string Bytes;
    TCodeGrammar Grammar;
};

const std::vector<TCodePage>& CodePages();

// Digits random upper-case hex digits, for generated code lines.
std::string RandomHex(std::mt19937& Rng, int Digits);
