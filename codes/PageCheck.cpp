#include "codes/PageCheck.h"

#include <unordered_set>

#include "codes/Blanks.h"
#include "codes/CodeGrammar.h"
#include "codes/CodeShapes.h"
#include "codes/PageBlocks.h"
#include "codes/PageBytes.h"
#include "core/Text.h"

namespace {

// A word as a maker's slip leaves a code: ASCII letters and digits, of which at most one is no
// hex digit. Prose fails here, nearly always at its first word.
struct TWordLook {
    size_t Digits = 0;     // hex digits
    size_t Decimals = 0;   // of them 0-9
    size_t Letters = 0;    // letters, hex or not
    std::string Stray;     // the characters that are no hex digit
};

bool IsAsciiAlnum(char C) {
    return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// Adds Word to Look; false when Word holds anything but letters and digits.
bool Look(std::string_view Word, TWordLook& Into) {
    for (const char C : Word) {
        if (!IsAsciiAlnum(C)) return false;
        if (C > '9') ++Into.Letters;
        if (HexDigitValue(C) < 0) {
            Into.Stray += C;
        } else {
            ++Into.Digits;
            if (C <= '9') ++Into.Decimals;
        }
    }
    return true;
}

std::string Counted(const char* Part, size_t Has, size_t Wants) {
    return std::string(Part) + " has " + std::to_string(Has) + " digits, not " + std::to_string(Wants);
}

// The reasons joined: a stray character first, then the counts that are wrong.
std::string Joined(const std::vector<std::string>& Reasons) {
    std::string Out;
    for (const std::string& Reason : Reasons) Out += (Out.empty() ? "" : "; ") + Reason;
    return Out;
}

std::string StrayIn(const std::string_view Word, const char* Part) {
    for (const char C : Word)
        if (HexDigitValue(C) < 0) return std::string("a stray '") + C + "' in " + Part;
    return {};
}

// Address and value: "80123456 0001" or "801234560001".
std::string WhyNoAddressValue(const std::vector<std::string_view>& Words) {
    TWordLook Seen;
    for (const std::string_view Word : Words)
        if (!Look(Word, Seen)) return {};
    if (Seen.Stray.size() > 1 || Seen.Digits + Seen.Stray.size() < 6 ||
        Seen.Digits + Seen.Stray.size() > 16)
        return {};
    std::vector<std::string> Reasons;
    if (Words.size() == 1) {
        const size_t Length = Words[0].size();
        // A lone number of 10 to 14 digits is a code only when a letter says so.
        if (Length < 10 || Length > 14 || Seen.Letters == 0 || Seen.Decimals < 2) return {};
        if (const std::string Stray = StrayIn(Words[0], "the code"); !Stray.empty())
            Reasons.push_back(Stray);
        if (Length != 12) Reasons.push_back(Counted("the code", Length, 12));
        return Joined(Reasons);
    }
    const std::string_view Address = Words[0], Value = Words[1];
    if (Address.size() < 6 || Address.size() > 10 || Value.size() < 2 || Value.size() > 6) return {};
    TWordLook OfAddress;
    Look(Address, OfAddress);
    if (OfAddress.Decimals < 2) return {};  // "Facade 12" is prose
    for (const auto& [Word, Part] : {std::pair{Address, "the address"}, std::pair{Value, "the value"}})
        if (const std::string Stray = StrayIn(Word, Part); !Stray.empty()) Reasons.push_back(Stray);
    if (Address.size() != 8) Reasons.push_back(Counted("the address", Address.size(), 8));
    if (Value.size() != 4) Reasons.push_back(Counted("the value", Value.size(), 4));
    return Joined(Reasons);
}

// GameBoy: GameShark "01FF43D0", Game Genie "00A-17B" or "00A-17B-E6C". Both need a letter, so
// that numbers, dates and phone numbers ("555-0123", "2004-12-05") are never taken for them.
std::string WhyNoGameBoyWord(std::string_view Word) {
    TWordLook Seen;
    std::vector<std::string_view> Groups;
    for (size_t Begin = 0;;) {
        const size_t Dash = Word.find('-', Begin);
        Groups.push_back(Word.substr(Begin, Dash == std::string_view::npos ? Dash : Dash - Begin));
        if (!Look(Groups.back(), Seen)) return {};
        if (Dash == std::string_view::npos) break;
        Begin = Dash + 1;
    }
    if (Seen.Stray.size() > 1 || Seen.Letters == 0) return {};
    std::vector<std::string> Reasons;
    if (Groups.size() == 1) {
        if (Word.size() < 6 || Word.size() > 10 || Seen.Decimals < 2) return {};
        if (const std::string Stray = StrayIn(Word, "the GameShark code"); !Stray.empty())
            Reasons.push_back(Stray);
        if (Word.size() != 8) Reasons.push_back(Counted("the GameShark code", Word.size(), 8));
        return Joined(Reasons);
    }
    if (Groups.size() > 3) return {};
    size_t Wrong = 0;
    for (const std::string_view Group : Groups) {
        if (Group.size() < 2 || Group.size() > 4) return {};
        Wrong += Group.size() != 3;
    }
    if (Wrong > 1) return {};
    static const char* const Parts[] = {"the Game Genie code's part 1", "the Game Genie code's part 2",
                                        "the Game Genie code's part 3"};
    for (size_t I = 0; I < Groups.size(); ++I)
        if (const std::string Stray = StrayIn(Groups[I], Parts[I]); !Stray.empty())
            Reasons.push_back(Stray);
    for (size_t I = 0; I < Groups.size(); ++I)
        if (Groups[I].size() != 3) Reasons.push_back(Counted(Parts[I], Groups[I].size(), 3));
    return Joined(Reasons);
}

std::vector<std::string_view> WordsOf(std::string_view Text) {
    std::vector<std::string_view> Words;
    for (size_t At = 0; At < Text.size();) {
        if (const size_t N = BlankLength(Text, At); N > 0) {
            At += N;
            continue;
        }
        const size_t End = WordEnd(Text, At);
        Words.push_back(Text.substr(At, End - At));
        At = End;
    }
    return Words;
}

// Reads the page's blocks as the codes reader does, and looks at each of their lines besides.
class TCheckingReader final : public TBlockReader {
public:
    TCheckingReader(TCodeGrammar Grammar, TPageCheck& Check)
        : FShapes(Grammar), FGrammar(Grammar), FCheck(Check) {
        FShapes.Unnamed = &FUnnamed;
    }
    void Read(const TBlock& Block) override {
        FShapes.Read(Block);
        for (const std::string_view Line : Block.Lines)
            if (std::string Why = WhyNoCodeLine(Line, FGrammar); !Why.empty())
                FCheck.NotRead.push_back({std::string(Line), std::move(Why)});
        for (std::string& Line : FUnnamed)
            FCheck.NotRead.push_back({std::move(Line), "a code with no name before it"});
        FUnnamed.clear();
    }
    std::vector<TCode> TakeCodes() { return std::move(FShapes.Codes); }

private:
    TCodeShapes FShapes;
    TCodeGrammar FGrammar;
    TPageCheck& FCheck;
    std::vector<std::string> FUnnamed;
};

}  // namespace

std::string WhyNoCodeLine(std::string_view Line, TCodeGrammar Grammar) {
    if (IsNote(Line) || CodeLines(Line, Grammar)) return {};
    // "Name: CODE" and "Name - CODE" are looked at after their separator, as the reader splits
    // them; a dash with no blank before it is a Game Genie code's own.
    std::string_view Code = Line;
    for (const std::string_view Separator : {":", " - ", " \xE2\x80\x93", " \xE2\x80\x94"})
        if (const size_t At = Line.rfind(Separator); At != std::string_view::npos) {
            Code = Line.substr(At + Separator.size());
            break;
        }
    if (Code.size() != Line.size() && CodeLines(Code, Grammar)) return {};
    const std::vector<std::string_view> Words = WordsOf(Code);
    if (Grammar == TCodeGrammar::GameBoy) return Words.size() == 1 ? WhyNoGameBoyWord(Words[0]) : "";
    return Words.size() == 1 || Words.size() == 2 ? WhyNoAddressValue(Words) : "";
}

TPageCheck CheckPageCodes(std::string_view Page, TCodeGrammar Grammar, const std::atomic<bool>* Stop) {
    TPageCheck Check;
    TCheckingReader Reader(Grammar, Check);
    std::string Converted;
    ReadPageBlocks(PageInUtf8(Page, Converted), Reader, Stop);
    Check.Codes = Reader.TakeCodes();
    std::unordered_set<std::string_view> Seen, Told;
    for (const TCode& Code : Check.Codes)
        if (!Seen.insert(Code.Name).second && Told.insert(Code.Name).second)
            Check.Twice.push_back(Code.Name);
    return Check;
}
