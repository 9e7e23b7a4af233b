#include "codes/CodeGrammar.h"

#include "codes/Blanks.h"
#include "core/Text.h"

namespace {

// ASCII by hand: the <cctype> calls are a library call a byte, and follow the locale.
bool IsHexDigit(char C) {
    return HexDigitValue(C) >= 0;
}

bool IsHex(std::string_view Word, size_t Length) {
    if (Word.size() != Length) return false;
    for (char C : Word)
        if (!IsHexDigit(C)) return false;
    return true;
}

// Hex digits in upper case appended to Out.
void AppendUpperHex(std::string& Out, std::string_view Word) {
    for (char C : Word) Out += C >= 'a' && C <= 'f' ? static_cast<char>(C - 'a' + 'A') : C;
}

std::string UpperHex(std::string_view Word) {
    std::string S;
    AppendUpperHex(S, Word);
    return S;
}

// "ADDRESS VALUE", built in place: 13 bytes, within the string's own storage.
std::string AddressValue(std::string_view Address, std::string_view Value) {
    std::string S;
    S.reserve(Address.size() + 1 + Value.size());
    AppendUpperHex(S, Address);
    S += ' ';
    AppendUpperHex(S, Value);
    return S;
}

// GameShark: 8 hex digits; Game Genie: groups of 3 hex digits, two or three of them, joined by "-".
bool IsGameBoyWord(std::string_view Word) {
    if (IsHex(Word, 8)) return true;
    if (Word.size() != 7 && Word.size() != 11) return false;
    for (size_t I = 0; I < Word.size(); ++I) {
        const bool Dash = I % 4 == 3;
        if (Dash ? Word[I] != '-' : !IsHexDigit(Word[I])) return false;
    }
    return true;
}

// The words of a text one after the other, found as they are asked for: prose fails at its first
// word, before the rest of a long line is looked at.
class TWords {
public:
    explicit TWords(std::string_view Text) : FText(Text) {}
    std::string_view Next() {
        while (FAt < FText.size()) {
            const size_t N = BlankLength(FText, FAt);
            if (N == 0) break;
            FAt += N;
        }
        const size_t Begin = FAt;
        FAt = WordEnd(FText, FAt);
        return FText.substr(Begin, FAt - Begin);
    }

private:
    std::string_view FText;
    size_t FAt = 0;
};

// One line of address and value, as 12 digits together or 8 and 4 apart, from Word on.
std::optional<std::string> AddressValueLine(std::string_view Word, TWords& Words) {
    if (IsHex(Word, 12)) return AddressValue(Word.substr(0, 8), Word.substr(8));
    if (!IsHex(Word, 8)) return std::nullopt;
    const std::string_view Value = Words.Next();
    if (!IsHex(Value, 4)) return std::nullopt;
    return AddressValue(Word, Value);
}

}  // namespace

bool AppendCodeLines(std::string_view Text, TCodeGrammar Grammar, std::vector<std::string>& Lines) {
    const size_t Before = Lines.size();
    TWords Words(Text);
    for (std::string_view Word = Words.Next(); !Word.empty(); Word = Words.Next()) {
        std::optional<std::string> Line;
        if (Grammar != TCodeGrammar::GameBoy) {
            Line = AddressValueLine(Word, Words);
        } else if (IsGameBoyWord(Word)) {
            Line = UpperHex(Word);
        }
        if (!Line) {
            Lines.resize(Before);
            return false;
        }
        Lines.push_back(std::move(*Line));
    }
    return Lines.size() > Before;
}

std::optional<std::vector<std::string>> CodeLines(std::string_view Text, TCodeGrammar Grammar) {
    std::vector<std::string> Lines;
    if (!AppendCodeLines(Text, Grammar, Lines)) return std::nullopt;
    return Lines;
}

std::optional<std::string> CodeLine(std::string_view Text, TCodeGrammar Grammar) {
    auto Lines = CodeLines(Text, Grammar);
    if (!Lines || Lines->size() != 1) return std::nullopt;
    return std::move(Lines->front());
}
