/*
 * Reads a page's codes: its bytes brought to UTF-8, its blocks walked, and the codes the shapes
 * collector gathered returned.
 */
#include "codes/PageCodes.h"

#include "codes/CodeShapes.h"
#include "codes/PageBlocks.h"
#include "codes/PageBytes.h"

std::vector<TCode> ReadPageCodes(std::string_view Page, TCodeGrammar Grammar, const std::atomic<bool>* Stop) {
    TCodeShapes Shapes(Grammar);
    std::string Converted;
    ReadPageBlocks(PageInUtf8(Page, Converted), Shapes, Stop);
    return std::move(Shapes.Codes);
}
