#pragma once
// The code pages of tests/data/codes and the codes each holds, exactly, in page order.
#include <string>
#include <vector>

#include "codes/Code.h"

struct TCodePageFixture {
    std::string File;
    TCodeGrammar Grammar;
    std::vector<TCode> Codes;
};

const std::vector<TCodePageFixture>& CodePageFixtures();
std::string ReadFileBytes(const std::string& Path);
// Codes as text, one a line: "[Name] <line> <line>", so that a mismatch shows whole.
std::string Describe(const std::vector<TCode>& Codes);
