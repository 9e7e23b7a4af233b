#include "codes/CodeShapes.h"

#include "codes/Blanks.h"
#include "codes/CodeGrammar.h"

namespace {

// The separators of "Name: CODE" lines. A "-" only counts with a blank after it ("Name - CODE"),
// so that the dashes of Game Genie codes are never taken for one.
constexpr std::string_view KColon = ":";
constexpr std::string_view KItemSeparators = ":-\xE2";  // "\xE2\x80\x93" and "\xE2\x80\x94": – and —

bool IsBlankAt(std::string_view Text, size_t At) { return At < Text.size() && BlankLength(Text, At) > 0; }

// Where the code part of "Name SEP CODE" starts and the name ends, at the line's last separator
// (a code never holds one); npos when there is none.
std::pair<size_t, size_t> LastSeparator(std::string_view Line, std::string_view Separators) {
    for (size_t At = Line.size(); At-- > 0;) {
        const char C = Line[At];
        if (Separators.find(C) == std::string_view::npos) continue;
        if (C == ':') return {At, At + 1};
        if (C == '-' && (At + 1 == Line.size() || IsBlankAt(Line, At + 1))) return {At, At + 1};
        if (C == '\xE2' && Line.substr(At, 3) == "\xE2\x80\x93") return {At, At + 3};
        if (C == '\xE2' && Line.substr(At, 3) == "\xE2\x80\x94") return {At, At + 3};
    }
    return {std::string_view::npos, std::string_view::npos};
}

bool IsNoteEnd(std::string_view Text, size_t At) {
    return At == Text.size() || Text[At] == ':' || Text[At] == ']' || IsBlankAt(Text, At);
}

char Lower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

std::string JoinedWithSpaces(const std::vector<std::string>& Lines) {
    std::string Joined;
    for (const std::string& Line : Lines) {
        if (Line.empty()) continue;
        if (!Joined.empty()) Joined += ' ';
        Joined += Line;
    }
    return Joined;
}

}  // namespace

bool IsNote(std::string_view Text) {
    Text = TrimmedOfBlanks(Text);
    if (!Text.empty() && Text.front() == '[') Text.remove_prefix(1);
    if (Text.size() < 4) return false;
    for (size_t I = 0; I < 4; ++I)
        if (Lower(Text[I]) != "note"[I]) return false;
    return IsNoteEnd(Text, 4);
}

std::string_view AsName(std::string_view Text) {
    Text = TrimmedOfBlanks(Text);
    if (!Text.empty() && (Text.back() == ':' || Text.back() == '-')) {
        Text.remove_suffix(1);
        Text = TrimmedOfBlanks(Text);
    }
    return Text;
}

void TCodeShapes::Read(const TBlock& Block) {
    if (Block.Kind != TBlockKind::Definition && Block.Kind != TBlockKind::Term) {
        FTerm.reset();
        FTermHasCode = false;
    }
    switch (Block.Kind) {
        case TBlockKind::Row: return ReadRow(Block.Cells);
        case TBlockKind::Pre: return ReadLines(Block.Cells.front(), KColon, true);
        case TBlockKind::Item: return ReadLines(Block.Cells.front(), KItemSeparators, false);
        case TBlockKind::Term: return ReadTerm(Block.Cells.front());
        case TBlockKind::Definition: return ReadDefinition(Block.Cells.front());
        case TBlockKind::Text:
        case TBlockKind::Paragraph: return ReadLines(Block.Cells.front(), KColon, false);
    }
}

// The code lines of Lines when every line that is not empty is code (and one is).
std::optional<std::vector<std::string>> TCodeShapes::AllCode(const std::vector<std::string>& Lines) const {
    std::vector<std::string> Code;
    for (const std::string& Line : Lines) {
        if (Line.empty()) continue;
        auto Found = CodeLines(Line, FGrammar);
        if (!Found) return std::nullopt;
        for (std::string& Each : *Found) Code.push_back(std::move(Each));
    }
    if (Code.empty()) return std::nullopt;
    return Code;
}

std::optional<TCode> TCodeShapes::NamedCode(std::string_view Line, std::string_view Separators) const {
    const auto [NameEnd, CodeBegin] = LastSeparator(Line, Separators);
    if (NameEnd == std::string_view::npos) return std::nullopt;
    const std::string_view Name = AsName(Line.substr(0, NameEnd));
    if (Name.empty() || IsNote(Name)) return std::nullopt;
    auto Lines = CodeLines(Line.substr(CodeBegin), FGrammar);
    if (!Lines) return std::nullopt;
    return TCode{std::string(Name), std::move(*Lines)};
}

// A name cell and a cell of nothing but code lines; a row of one cell is read as lines are.
void TCodeShapes::ReadRow(const std::vector<std::vector<std::string>>& Cells) {
    std::vector<const std::vector<std::string>*> Filled;
    for (const auto& Cell : Cells)
        if (!JoinedWithSpaces(Cell).empty()) Filled.push_back(&Cell);
    if (Filled.size() == 1) return ReadLines(*Filled.front(), KColon, false);
    std::optional<std::string> Name;
    for (const auto* Cell : Filled) {
        if (auto Code = AllCode(*Cell)) {
            if (Name) Codes.push_back(TCode{std::move(*Name), std::move(*Code)});
            return;
        }
        const std::string Text = JoinedWithSpaces(*Cell);
        const std::string_view Named = AsName(Text);
        if (!IsNote(Text) && !Named.empty()) Name = std::string(Named);
    }
}

// Groups of a name line and the code lines after it; a "Name: CODE" line is a code of its own,
// and code lines right after it are more of its lines. Notes are skipped and are never names.
void TCodeShapes::ReadLines(const std::vector<std::string>& Lines, std::string_view Separators,
                            bool GroupsEndAtBlank) {
    std::string_view Name;   // empty: no name waits for its code lines
    bool Continues = false;  // code lines now belong to the last of Codes
    for (const std::string& Line : Lines) {
        if (Line.empty()) {
            if (GroupsEndAtBlank) {
                Name = {};
                Continues = false;
            }
            continue;
        }
        if (IsNote(Line)) continue;
        if (auto Code = CodeLines(Line, FGrammar)) {
            if (Continues) {
                for (std::string& Each : *Code) Codes.back().Lines.push_back(std::move(Each));
            } else if (!Name.empty()) {
                Codes.push_back(TCode{std::string(Name), std::move(*Code)});
                Continues = true;
                Name = {};
            }
            continue;
        }
        if (auto Code = NamedCode(Line, Separators)) {
            Codes.push_back(std::move(*Code));
            Continues = true;
            Name = {};
            continue;
        }
        Name = AsName(Line);
        Continues = false;
    }
}

void TCodeShapes::ReadTerm(const std::vector<std::string>& Lines) {
    const std::string Text = JoinedWithSpaces(Lines);
    FTerm.reset();
    FTermHasCode = false;
    if (!IsNote(Text) && !CodeLines(Text, FGrammar)) FTerm = std::string(AsName(Text));
}

void TCodeShapes::ReadDefinition(const std::vector<std::string>& Lines) {
    auto Code = AllCode(Lines);
    if (!Code) return ReadLines(Lines, KColon, false);
    if (FTermHasCode) {
        for (std::string& Each : *Code) Codes.back().Lines.push_back(std::move(Each));
    } else if (FTerm && !FTerm->empty()) {
        Codes.push_back(TCode{*FTerm, std::move(*Code)});
        FTermHasCode = true;
    }
}
