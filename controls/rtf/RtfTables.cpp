#include "controls/rtf/RtfTables.h"

#include <algorithm>

#include "text/CodePages.h"

namespace {
// Longer names are no font anyone has; cutting them keeps a hostile table cheap.
constexpr size_t KMaxFontName = 128;
}  // namespace

void TRtfFontTable::Begin(int Number) {
    Commit();
    FPending = TRtfFont();
    FPendingNumber = Number;
    FHasPending = true;
}

void TRtfFontTable::AddName(char16_t Char) {
    if (!FHasPending || FPending.Name.size() >= KMaxFontName) return;
    // Font names are ASCII in practice; anything else would not match an installed family anyway.
    if (Char >= 0x20 && Char < 0x7F) FPending.Name.push_back(static_cast<char>(Char));
}

void TRtfFontTable::SetCharset(int Charset, int DocumentCodePage) {
    FPending.CodePage = CodePageOfCharset(Charset, DocumentCodePage);
}

void TRtfFontTable::Commit() {
    if (!FHasPending) return;
    FHasPending = false;
    auto& Name = FPending.Name;
    while (!Name.empty() && Name.back() == ' ') Name.pop_back();
    size_t Lead = Name.find_first_not_of(' ');
    Name.erase(0, Lead == std::string::npos ? Name.size() : Lead);
    // The Symbol font's letters are its own: a is alpha.
    if (FPending.CodePage == KSymbolCodePage && Name == "Symbol") {
        FPending.CodePage = KSymbolFontCodePage;
    }
    FFonts[FPendingNumber] = FPending;
    ++FGeneration;
}

const TRtfFont* TRtfFontTable::Find(int Number) const {
    auto It = FFonts.find(Number);
    return It == FFonts.end() ? nullptr : &It->second;
}

void TRtfColorTable::SetComponent(uint8_t& Component, int V) {
    Component = static_cast<uint8_t>(std::clamp(V, 0, 255));
    FPending.Set = true;
}

void TRtfColorTable::Commit() {
    FColors.push_back(FPending);
    FPending = TRtfColor();
}

TRtfColor TRtfColorTable::At(int Index) const {
    if (Index < 0 || static_cast<size_t>(Index) >= FColors.size()) return {};
    return FColors[static_cast<size_t>(Index)];
}
