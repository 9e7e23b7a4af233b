#pragma once
// The cheat files emulators load, written from codes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codes/Code.h"

enum class TCheatFormat : uint8_t { RetroArch, DuckStation, Text };

// "retroarch", "duckstation", "text" and back.
std::string_view CheatFormatName(TCheatFormat Format);
std::optional<TCheatFormat> CheatFormatNamed(std::string_view Name);
// Whether Format holds codes of Grammar (DuckStation's is for PlayStation codes only).
bool CheatFormatFits(TCheatFormat Format, TCodeGrammar Grammar);

// The file's whole contents; Codes must not be empty (RetroArch refuses a file of none).
std::string CheatFile(const std::vector<TCode>& Codes, TCheatFormat Format);

// The file name for Game's codes: the game's name, characters a file name cannot hold (here or
// on the memory cards and shares emulators read from) replaced, plus ".cht" (".txt" for text).
std::string CheatFileName(std::string_view Game, TCheatFormat Format);
