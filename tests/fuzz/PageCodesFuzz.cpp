// Fuzz target of the codes' reading from a page: any bytes must read without a fault, and every
// code read must be well formed (a name, and lines each a code line of the grammar).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "codes/CodeGrammar.h"
#include "codes/PageCodes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    // The first byte chooses the grammar; the rest is the page.
    const auto Grammar = static_cast<TCodeGrammar>(Data[0] % 4);
    const std::string_view Page(reinterpret_cast<const char*>(Data + 1), Size - 1);
    for (const TCode& Code : ReadPageCodes(Page, Grammar)) {
        if (Code.Name.empty() || Code.Lines.empty()) std::abort();
        for (const std::string& Line : Code.Lines)
            if (CodeLine(Line, Grammar) != Line) std::abort();
    }
    return 0;
}
