#pragma once
// The shapes codes are written in on club pages, recognised in a page's blocks one after the
// other: a table row of name and code cells, groups of a name line and code lines (in <pre>,
// paragraphs, list items and loose text), "Name: CODE" lines, and definition lists. A name that
// ends its block (a heading, a line of its own, a term, a caption) names the code lines that begin
// the next block, and blocks of that kind made of code lines only go on with that code.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codes/Code.h"
#include "codes/PageBlocks.h"

class TCodeShapes final : public TBlockReader {
public:
    explicit TCodeShapes(TCodeGrammar Grammar) : FGrammar(Grammar) {}
    void Read(const TBlock& Block) override;
    std::vector<TCode> Codes;
    // When set, every code line no name takes (read, but in no code) is appended here, as the
    // page writes it: a maker's check names them.
    std::vector<std::string>* Unnamed = nullptr;

private:
    using TLines = std::span<const std::string_view>;
    void ReadRow(const TBlock& Row);
    void ReadLines(TLines Lines, std::string_view Separators, bool GroupsEndAtBlank);
    void ReadTerm(TLines Lines);
    void ReadDefinition(TLines Lines);
    bool AllCode(TLines Lines);
    bool NamedCode(std::string_view Line, std::string_view Separators, std::string_view& Name);
    void AddCode(std::string Name);
    void ContinueCode();
    void Unread(std::string_view Line);
    std::string_view JoinedWithSpaces(TLines Lines);

    TCodeGrammar FGrammar;
    std::optional<std::string> FTerm;  // the name a definition list's <dd> codes take
    bool FTermHasCode = false;         // the term's code is the last of Codes
    // What one block leaves to the next: the name it ended with, or (FGoesOn) a code named so
    // whose lines ended the block, to go on in a block of the same kind (FKind).
    std::string FHeading;
    bool FGoesOn = false;
    TBlockKind FKind = TBlockKind::Text;
    // The same, handed to the block being read.
    std::string FTakenHeading;
    bool FTakenGoesOn = false;
    // Buffers kept from block to block, so that reading allocates for the codes it keeps only.
    std::vector<std::string> FLines;  // the code lines just read
    std::vector<TLines> FFilled;      // a row's cells that hold text
    std::string FJoined;
};

// Whether Text is a note: "NOTE", "Note", "[NOTE]" in any case, then ":", "]", a blank or its end.
bool IsNote(std::string_view Text);
// Text as a name: trimmed, a trailing ":" or "-" dropped.
std::string_view AsName(std::string_view Text);
