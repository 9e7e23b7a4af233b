#include "codes/PageCodes.h"

#include "codes/CodeShapes.h"
#include "codes/PageBlocks.h"
#include "codes/PageBytes.h"

std::vector<TCode> ReadPageCodes(std::string_view Page, TCodeGrammar Grammar) {
    TCodeShapes Shapes(Grammar);
    ReadPageBlocks(PageInUtf8(Page), [&](const TBlock& Block) { Shapes.Read(Block); });
    return std::move(Shapes.Codes);
}
