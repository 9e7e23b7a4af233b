/*
 * ASCII case changes that map each byte of a string taken by value through one helper, and
 * trimming of spaces and tabs from both ends.
 */
#include "core/Text.h"

#include <utility>

namespace {
template <class F>
std::string Mapped(std::string S, F Map) {
    for (char& C : S) C = Map(C);
    return S;
}
}  // namespace

std::string LowerCase(std::string S) {
    return Mapped(std::move(S), [](char C) { return C >= 'A' && C <= 'Z' ? char(C + 32) : C; });
}

std::string UpperCase(std::string S) {
    return Mapped(std::move(S), [](char C) { return C >= 'a' && C <= 'z' ? char(C - 32) : C; });
}

std::string TrimBlanks(const std::string& S) {
    const size_t First = S.find_first_not_of(" \t");
    if (First == std::string::npos) return {};
    // For "  ab \t", First is 2 and the last non-blank is 3, so the length is 3 - 2 + 1 = 2.
    return S.substr(First, S.find_last_not_of(" \t") - First + 1);
}
