#pragma once
// 1,000 code pages like the bundled club site's (their consoles, row counts, two-line codes and
// notes varied), the same every run: what bench_codes times and bench_codes_profile counts.
#include <string>
#include <vector>

#include "codes/Code.h"

struct TCodePage {
    std::string Bytes;
    TCodeGrammar Grammar;
};

const std::vector<TCodePage>& CodePages();
