#pragma once
// The shapes codes are written in on club pages, recognised in a page's blocks one after the
// other: a table row of name and code cells, groups of a name line and code lines (in <pre>,
// paragraphs, list items and loose text), "Name: CODE" lines, and definition lists.
#include <optional>
#include <string_view>
#include <vector>

#include "codes/Code.h"
#include "codes/PageBlocks.h"

class TCodeShapes {
public:
    explicit TCodeShapes(TCodeGrammar Grammar) : FGrammar(Grammar) {}
    void Read(const TBlock& Block);
    std::vector<TCode> Codes;

private:
    void ReadRow(const std::vector<std::vector<std::string>>& Cells);
    void ReadLines(const std::vector<std::string>& Lines, std::string_view Separators, bool GroupsEndAtBlank);
    void ReadTerm(const std::vector<std::string>& Lines);
    void ReadDefinition(const std::vector<std::string>& Lines);
    std::optional<std::vector<std::string>> AllCode(const std::vector<std::string>& Lines) const;
    std::optional<TCode> NamedCode(std::string_view Line, std::string_view Separators) const;

    TCodeGrammar FGrammar;
    std::optional<std::string> FTerm;  // the name a definition list's <dd> codes take
    bool FTermHasCode = false;         // the term's code is the last of Codes
};

// Whether Text is a note: "NOTE", "Note", "[NOTE]" in any case, then ":", "]", a blank or its end.
bool IsNote(std::string_view Text);
// Text as a name: trimmed, a trailing ":" or "-" dropped.
std::string_view AsName(std::string_view Text);
