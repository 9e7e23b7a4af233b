#include "codes/CodeGrammar.h"

#include <cctype>

#include "codes/Blanks.h"

namespace {

bool IsHex(std::string_view Word, size_t Length) {
    if (Word.size() != Length) return false;
    for (char C : Word)
        if (!std::isxdigit(static_cast<unsigned char>(C))) return false;
    return true;
}

std::string UpperHex(std::string_view Word) {
    std::string S(Word);
    for (char& C : S) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return S;
}

// GameShark: 8 hex digits; Game Genie: groups of 3 hex digits, two or three of them, joined by "-".
bool IsGameBoyWord(std::string_view Word) {
    if (IsHex(Word, 8)) return true;
    if (Word.size() != 7 && Word.size() != 11) return false;
    for (size_t I = 0; I < Word.size(); ++I) {
        const bool Dash = I % 4 == 3;
        if (Dash ? Word[I] != '-' : !std::isxdigit(static_cast<unsigned char>(Word[I]))) return false;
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
        while (FAt < FText.size() && BlankLength(FText, FAt) == 0) ++FAt;
        return FText.substr(Begin, FAt - Begin);
    }

private:
    std::string_view FText;
    size_t FAt = 0;
};

// One line of address and value, as 12 digits together or 8 and 4 apart, from Word on.
std::optional<std::string> AddressValueLine(std::string_view Word, TWords& Words) {
    if (IsHex(Word, 12)) return UpperHex(Word.substr(0, 8)) + ' ' + UpperHex(Word.substr(8));
    if (!IsHex(Word, 8)) return std::nullopt;
    const std::string_view Value = Words.Next();
    if (!IsHex(Value, 4)) return std::nullopt;
    return UpperHex(Word) + ' ' + UpperHex(Value);
}

}  // namespace

std::optional<std::vector<std::string>> CodeLines(std::string_view Text, TCodeGrammar Grammar) {
    TWords Words(Text);
    std::vector<std::string> Lines;
    for (std::string_view Word = Words.Next(); !Word.empty(); Word = Words.Next()) {
        std::optional<std::string> Line;
        if (Grammar != TCodeGrammar::GameBoy) {
            Line = AddressValueLine(Word, Words);
        } else if (IsGameBoyWord(Word)) {
            Line = UpperHex(Word);
        }
        if (!Line) return std::nullopt;
        Lines.push_back(std::move(*Line));
    }
    if (Lines.empty()) return std::nullopt;
    return Lines;
}

std::optional<std::string> CodeLine(std::string_view Text, TCodeGrammar Grammar) {
    auto Lines = CodeLines(Text, Grammar);
    if (!Lines || Lines->size() != 1) return std::nullopt;
    return std::move(Lines->front());
}
