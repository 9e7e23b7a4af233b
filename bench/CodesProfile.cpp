// The work of bench_codes once, for instruction counts rather than seconds (the timed benchmark
// swings on a loaded machine; the instructions a page costs do not). Each path is one function,
// so that callgrind counts it alone:
//   valgrind --tool=callgrind --toggle-collect='*CodesOfPages*' bench_codes_profile
//   valgrind --tool=callgrind --toggle-collect='*TextOfPages*' bench_codes_profile
#include <cstdio>

#include "CodePages.h"
#include "app/documents/HtmlToText.h"
#include "app/documents/LongLines.h"
#include "codes/PageCodes.h"
#include "text/DecodeText.h"

namespace {

// noinline keeps each a frame of its own for --toggle-collect.
[[gnu::noinline]] size_t CodesOfPages(const std::vector<TCodePage>& Pages) {
    size_t Codes = 0;
    for (const TCodePage& Page : Pages) Codes += ReadPageCodes(Page.Bytes, Page.Grammar).size();
    return Codes;
}

[[gnu::noinline]] size_t TextOfPages(const std::vector<TCodePage>& Pages) {
    size_t Length = 0;
    for (const TCodePage& Page : Pages)
        Length += DecodeText(BreakLongLines(CodePageTextOf(AsUtf8IfUtf16(Page.Bytes)))).size();
    return Length;
}

}  // namespace

int main() {
    const std::vector<TCodePage>& Pages = CodePages();
    const size_t Codes = CodesOfPages(Pages);
    const size_t Length = TextOfPages(Pages);
    std::printf("%zu pages: %zu codes, %zu characters of text\n", Pages.size(), Codes, Length);
    return 0;
}
