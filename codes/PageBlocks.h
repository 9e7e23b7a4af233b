#pragma once
// A page cut into the flat blocks its codes are written in, from the events of libxml2's HTML
// parser (no document tree is built).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class TBlockKind : uint8_t { Text, Row, Pre, Term, Definition, Paragraph, Item };

// A block's lines, blanks collapsed to one space and trimmed; empty lines stay (in a <pre> they
// separate groups). A table row has one list of lines per cell, any other block exactly one.
struct TBlock {
    TBlockKind Kind = TBlockKind::Text;
    std::vector<std::vector<std::string>> Cells;
};

// Calls OnBlock with every block of Html (UTF-8) that holds any text, in page order; the block
// is only valid during the call.
void ReadPageBlocks(std::string_view Html, const std::function<void(const TBlock&)>& OnBlock);
