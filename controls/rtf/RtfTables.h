#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "controls/rtf/RtfFormat.h"

struct TRtfFont {
    std::string Name;
    int CodePage = 0;  // 0: the document's
};

// The font table, filled entry by entry as the document declares it.
class TRtfFontTable {
public:
    void Begin(int Number);
    void AddName(char16_t Char);
    void SetCharset(int Charset, int DocumentCodePage);
    void SetCodePage(int CodePage) { FPending.CodePage = CodePage; }
    // Stores the entry begun last, once; later calls until the next Begin do nothing.
    void Commit();
    const TRtfFont* Find(int Number) const;
    // Counts changes, so that lookups may be cached.
    unsigned Generation() const { return FGeneration; }

private:
    std::unordered_map<int, TRtfFont> FFonts;
    TRtfFont FPending;
    int FPendingNumber = 0;
    bool FHasPending = false;
    unsigned FGeneration = 0;
};

// The colour table; index 0 is usually the "auto" entry without components.
class TRtfColorTable {
public:
    void SetRed(int V) { SetComponent(FPending.R, V); }
    void SetGreen(int V) { SetComponent(FPending.G, V); }
    void SetBlue(int V) { SetComponent(FPending.B, V); }
    void Commit();
    // A default colour for an index outside the table.
    TRtfColor At(int Index) const;

private:
    void SetComponent(uint8_t& Component, int V);

    std::vector<TRtfColor> FColors;
    TRtfColor FPending;
};
