#include "codes/CodeShapes.h"

#include "codes/Blanks.h"
#include "codes/CodeGrammar.h"

#include <iterator>

namespace {

// The separators of "Name: CODE" lines. A "-" only counts with a blank after it ("Name - CODE"),
// so that the dashes of Game Genie codes are never taken for one.
constexpr std::string_view KColon = ":";
constexpr std::string_view KItemSeparators = ":-\xE2";  // "\xE2\x80\x93" and "\xE2\x80\x94": – and —

// A loop, not Separators.find: that is a library call for every byte of every line.
bool IsOneOf(char C, std::string_view Separators) {
    for (const char Each : Separators)
        if (Each == C) return true;
    return false;
}

bool IsBlankAt(std::string_view Text, size_t At) { return At < Text.size() && BlankLength(Text, At) > 0; }

// Where the code part of "Name SEP CODE" starts and the name ends, at the line's last separator
// (a code never holds one); npos when there is none.
std::pair<size_t, size_t> LastSeparator(std::string_view Line, std::string_view Separators) {
    for (size_t At = Line.size(); At-- > 0;) {
        const char C = Line[At];
        if (!IsOneOf(C, Separators)) continue;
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

// Whether any line holds text: what JoinedWithSpaces would make is not empty.
bool HasText(std::span<const std::string_view> Lines) {
    for (const std::string_view Line : Lines)
        if (!Line.empty()) return true;
    return false;
}

}  // namespace

// The lines that are not empty joined by one space, in a buffer kept from call to call.
std::string_view TCodeShapes::JoinedWithSpaces(TLines Lines) {
    FJoined.clear();
    for (const std::string_view Line : Lines) {
        if (Line.empty()) continue;
        if (!FJoined.empty()) FJoined += ' ';
        FJoined += Line;
    }
    return FJoined;
}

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
    // What the block before left is this block's to take, and lost after it.
    FTakenHeading.swap(FHeading);
    FHeading.clear();
    FTakenGoesOn = FGoesOn && Block.Kind == FKind;
    FGoesOn = false;
    FKind = Block.Kind;
    if (Block.Kind != TBlockKind::Definition && Block.Kind != TBlockKind::Term) {
        FTerm.reset();
        FTermHasCode = false;
    }
    switch (Block.Kind) {
        case TBlockKind::Row: return ReadRow(Block);
        case TBlockKind::Pre: return ReadLines(Block.Cell(0), KColon, true);
        case TBlockKind::Item: return ReadLines(Block.Cell(0), KItemSeparators, false);
        case TBlockKind::Term: return ReadTerm(Block.Cell(0));
        case TBlockKind::Definition: return ReadDefinition(Block.Cell(0));
        case TBlockKind::Text:
        case TBlockKind::Paragraph: return ReadLines(Block.Cell(0), KColon, false);
    }
}

// Whether every line of Lines that is not empty is code (and one is); FLines holds its lines.
bool TCodeShapes::AllCode(TLines Lines) {
    FLines.clear();
    for (const std::string_view Line : Lines)
        if (!Line.empty() && !AppendCodeLines(Line, FGrammar, FLines)) return false;
    return !FLines.empty();
}

// Whether Line is "Name SEP CODE"; its name in Name and its lines in FLines.
bool TCodeShapes::NamedCode(std::string_view Line, std::string_view Separators, std::string_view& Name) {
    const auto [NameEnd, CodeBegin] = LastSeparator(Line, Separators);
    if (NameEnd == std::string_view::npos) return false;
    Name = AsName(Line.substr(0, NameEnd));
    if (Name.empty() || IsNote(Name)) return false;
    FLines.clear();
    return AppendCodeLines(Line.substr(CodeBegin), FGrammar, FLines);
}

// A new code of Name with the lines in FLines (FLines keeps its buffer for the next).
void TCodeShapes::AddCode(std::string Name) {
    Codes.push_back(TCode{std::move(Name), std::vector<std::string>(std::make_move_iterator(FLines.begin()),
                                                                    std::make_move_iterator(FLines.end()))});
}

// The lines in FLines as more lines of the last code.
void TCodeShapes::ContinueCode() {
    std::vector<std::string>& Lines = Codes.back().Lines;
    Lines.insert(Lines.end(), std::make_move_iterator(FLines.begin()), std::make_move_iterator(FLines.end()));
}

void TCodeShapes::Unread(std::string_view Line) {
    if (Unnamed) Unnamed->emplace_back(Line);
}

// A name cell and a cell of nothing but code lines; a row of one cell is read as lines are.
void TCodeShapes::ReadRow(const TBlock& Row) {
    FFilled.clear();
    for (size_t I = 0; I < Row.CellCount(); ++I)
        if (HasText(Row.Cell(I))) FFilled.push_back(Row.Cell(I));
    if (FFilled.size() == 1) return ReadLines(FFilled.front(), KColon, false);
    std::optional<std::string> Name;
    for (const TLines Cell : FFilled) {
        if (AllCode(Cell)) {
            if (Name)
                AddCode(std::move(*Name));
            else
                Unread(JoinedWithSpaces(Cell));
            return;
        }
        const std::string_view Text = JoinedWithSpaces(Cell);
        const std::string_view Named = AsName(Text);
        if (!IsNote(Text) && !Named.empty()) Name = std::string(Named);
    }
}

// Groups of a name line and the code lines after it; a "Name: CODE" line is a code of its own,
// and code lines right after it are more of its lines. Notes are skipped and are never names.
// Code lines at the start take what the block before left; a name at the end is left to the next.
void TCodeShapes::ReadLines(TLines Lines, std::string_view Separators, bool GroupsEndAtBlank) {
    std::string_view Name = FTakenHeading;  // empty: no name waits for its code lines
    bool NameHeads = !Name.empty();         // the name waiting is the block before's
    bool Continues = FTakenGoesOn;          // code lines now belong to the last of Codes
    bool Headed = Continues;                // that code was named by a block before
    bool Started = false;                   // a line of the block was read
    for (const std::string_view Line : Lines) {
        if (Line.empty()) {
            if (GroupsEndAtBlank && Started) {
                Name = {};
                Continues = false;
            }
            continue;
        }
        if (IsNote(Line)) continue;
        Started = true;
        FLines.clear();
        if (AppendCodeLines(Line, FGrammar, FLines)) {
            if (Continues) {
                ContinueCode();
            } else if (!Name.empty()) {
                Headed = NameHeads;
                AddCode(std::string(Name));
                Continues = true;
                Name = {};
            } else {
                Unread(Line);
            }
            continue;
        }
        Headed = false;
        if (std::string_view Named; NamedCode(Line, Separators, Named)) {
            AddCode(std::string(Named));
            Continues = true;
            Name = {};
            continue;
        }
        Name = AsName(Line);
        NameHeads = false;
        Continues = false;
    }
    FHeading = Name;
    FGoesOn = Continues && Headed;
}

void TCodeShapes::ReadTerm(TLines Lines) {
    const std::string_view Text = JoinedWithSpaces(Lines);
    FTerm.reset();
    FTermHasCode = false;
    FLines.clear();
    if (IsNote(Text)) return;
    if (AppendCodeLines(Text, FGrammar, FLines)) return Unread(Text);
    FTerm = std::string(AsName(Text));
    // A term no definition follows names the block after it as a heading does.
    if (FTerm) FHeading = *FTerm;
}

void TCodeShapes::ReadDefinition(TLines Lines) {
    if (!AllCode(Lines)) return ReadLines(Lines, KColon, false);
    if (FTermHasCode) {
        ContinueCode();
    } else if (FTerm && !FTerm->empty()) {
        AddCode(*FTerm);
        FTermHasCode = true;
    } else {
        Unread(JoinedWithSpaces(Lines));
    }
}
