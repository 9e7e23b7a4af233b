#pragma once
// The offline copies' fuzz target: each input is written as the copy of CopyFuzzUrl in a folder
// of its own and read through a store that takes at most CopyFuzzStoreBytes.
#include <cstddef>
#include <cstdint>

inline constexpr char CopyFuzzUrl[] = "http://127.0.0.1/club/n64/racer.htm";
inline constexpr int64_t CopyFuzzStoreBytes = 256 * 1024;

// How many inputs were returned as copies, to show that a run reached past the checks.
extern int64_t CopyFuzzCopiesReturned;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
