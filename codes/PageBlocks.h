#pragma once
// A page cut into the flat blocks its codes are written in, from the events of libxml2's HTML
// parser (no document tree is built).
#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/Exception.h"

enum class TBlockKind : uint8_t { Text, Row, Pre, Term, Definition, Paragraph, Item };

// A block's lines, blanks collapsed to one space and trimmed; empty lines stay (in a <pre> they
// separate groups). A table row has one list of lines per cell, any other block exactly one.
// The lines of every cell lie one after the other in Lines, so that reading a page allocates
// per page, not per line or block.
struct TBlock {
    TBlockKind Kind = TBlockKind::Text;
    std::vector<std::string_view> Lines;
    std::vector<size_t> CellEnds;  // where each cell's lines end in Lines

    size_t CellCount() const { return CellEnds.size(); }
    std::span<const std::string_view> Cell(size_t Index) const {
        const size_t Begin = Index == 0 ? 0 : CellEnds[Index - 1];
        return std::span<const std::string_view>(Lines).subspan(Begin, CellEnds[Index] - Begin);
    }
};

// Who takes a page's blocks.
class TBlockReader {
public:
    virtual void Read(const TBlock& Block) = 0;

protected:
    ~TBlockReader() = default;
};

// Raised by a read that its stop flag ended.
class EReadStopped : public Exception {
public:
    EReadStopped() : Exception("Reading the page's codes was stopped") {}
};

// Gives Reader every block of Html (UTF-8) that holds any text, in page order; the block and
// the text its lines show are only valid during the call. Once *Stop is true (it is looked at
// every few kilobytes of the page) the read ends with EReadStopped.
void ReadPageBlocks(std::string_view Html, TBlockReader& Reader, const std::atomic<bool>* Stop = nullptr);
