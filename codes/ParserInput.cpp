#include "codes/ParserInput.h"

#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/HtmlNumbers.h"

namespace {

// libxml2 2.9's HTML parser reads a name of at most this many characters; the rest of the name
// is read as what follows it.
constexpr size_t KLongestName = 100;
bool IsLetter(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsHexDigit(char C) { return IsDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }
bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; }
bool IsNameStart(char C) { return IsLetter(C) || C == '_' || C == ':' || C == '.'; }
bool IsNameChar(char C) { return IsNameStart(C) || IsDigit(C) || C == '-'; }

int DigitValue(char C) {
    if (IsDigit(C)) return C - '0';
    return (C | 0x20) - 'a' + 10;
}

std::string Utf8Of(char32_t C) {
    std::string Out;
    if (C < 0x80) {
        Out += char(C);
    } else if (C < 0x800) {
        Out += char(0xC0 | (C >> 6));
        Out += char(0x80 | (C & 0x3F));
    } else {
        Out += char(0xE0 | (C >> 12));
        Out += char(0x80 | ((C >> 6) & 0x3F));
        Out += char(0x80 | (C & 0x3F));
    }
    return Out;
}

// One change to the page: [Begin, End) becomes With, or blanks of the same length.
struct TEdit {
    size_t Begin, End;
    std::string With;
    bool Blank = false;
};

// The page scanned as the parser will read it, as far as tags, comments, scripts and references
// go; every change noted, none made until the end, so that a page needing none is not copied.
class TScan {
public:
    explicit TScan(std::string_view In) : FIn(In), FLess(In.find('<')) {}

    std::vector<TEdit> Edits() {
        while (FAt < FIn.size()) {
            const size_t Next = Markup();
            if (Next == std::string_view::npos) break;
            FAt = Next;
            if (FIn[Next] == '&') {
                Reference();
            } else {
                Tag();
            }
        }
        return std::move(FEdits);
    }

private:
    // The next '<' or '&' from FAt on; text between them is most of a page. The next '<' is kept,
    // so that the text up to it is searched once however many references it holds.
    size_t Markup() {
        if (FLess < FAt) FLess = FIn.find('<', FAt);
        const size_t Before = (FLess == std::string_view::npos ? FIn.size() : FLess) - FAt;
        const void* Amp = std::memchr(FIn.data() + FAt, '&', Before);
        return Amp ? size_t(static_cast<const char*>(Amp) - FIn.data()) : FLess;
    }

    char At(size_t I) const { return I < FIn.size() ? FIn[I] : '\0'; }

    size_t SkipBlanks(size_t I) const {
        while (I < FIn.size() && IsBlank(FIn[I])) ++I;
        return I;
    }

    size_t NameEnd(size_t I) const {
        const size_t Longest = I + KLongestName;
        while (I < FIn.size() && I < Longest && IsNameChar(FIn[I])) ++I;
        return I;
    }

    bool TagEndsAt(size_t I) const { return At(I) == '>' || (At(I) == '/' && At(I + 1) == '>'); }

    // After '<': a start tag when a letter follows, an end tag, a comment after "<!--"; anything
    // else (a declaration, a lone '<') is read on as text, which no change can spoil.
    void Tag() {
        if (IsLetter(At(FAt + 1))) return StartTag();
        if (At(FAt + 1) == '/' && IsNameStart(At(FAt + 2))) return EndTag();
        if (FIn.compare(FAt, 4, "<!--") == 0) return SkipPast(FAt + 4, "-->");
        ++FAt;
    }

    void SkipPast(size_t From, std::string_view End) {
        const size_t Found = FIn.find(End, From);
        FAt = Found == std::string_view::npos ? FIn.size() : Found + End.size();
    }

    // The name, then attributes the way libxml2 reads them: a name, blanks, '=' and a value
    // (quoted up to the same quote, else up to a blank or '>'); anything else is skipped up to
    // a blank or the tag's end.
    void StartTag() {
        const size_t NameBegin = FAt + 1;
        size_t I = NameEnd(NameBegin);
        const std::string_view Name = FIn.substr(NameBegin, I - NameBegin);
        FOpened.insert(Lowered(Name));
        size_t Attributes = 0, CutFrom = std::string_view::npos;
        I = SkipBlanks(I);
        while (I < FIn.size() && !TagEndsAt(I)) {
            if (IsNameStart(FIn[I])) {
                if (++Attributes == KeptAttributes + 1) CutFrom = I;
                I = SkipBlanks(NameEnd(I));
                if (At(I) == '=') I = ValueEnd(SkipBlanks(I + 1));
            } else {
                while (I < FIn.size() && !IsBlank(FIn[I]) && !TagEndsAt(I)) ++I;
            }
            I = SkipBlanks(I);
        }
        if (CutFrom != std::string_view::npos) FEdits.push_back({CutFrom, I, {}, true});
        if (I >= FIn.size()) {
            FAt = FIn.size();
            return;
        }
        const bool Closed = FIn[I] == '/';
        FAt = I + (Closed ? 2 : 1);
        if (Closed) return;
        if (IsNamed(Name, "script")) RawText("script");
        if (IsNamed(Name, "style")) RawText("style");
    }

    // An end tag whose element was never opened closes nothing, and the parser would look it up
    // through every element open only to say so: "</NAME>" (blanks before '>' allowed) goes.
    void EndTag() {
        const size_t NameBegin = FAt + 2;
        const size_t NameEnds = NameEnd(NameBegin);
        const size_t Close = SkipBlanks(NameEnds);
        if (At(Close) == '>' && !IsNameChar(At(NameEnds)) &&
            !FOpened.count(Lowered(FIn.substr(NameBegin, NameEnds - NameBegin)))) {
            FEdits.push_back({FAt, Close + 1, {}});
            FAt = Close + 1;
            return;
        }
        FAt = NameBegin;
    }

    static std::string Lowered(std::string_view Name) {
        std::string Lower(Name);
        for (char& C : Lower)
            if (C >= 'A' && C <= 'Z') C = char(C - 'A' + 'a');
        return Lower;
    }

    size_t ValueEnd(size_t I) const {
        const char Quote = At(I);
        if (Quote == '"' || Quote == '\'') {
            const size_t End = FIn.find(Quote, I + 1);
            return End == std::string_view::npos ? FIn.size() : End + 1;
        }
        while (I < FIn.size() && !IsBlank(FIn[I]) && FIn[I] != '>') ++I;
        return I;
    }

    static bool IsNamed(std::string_view Name, std::string_view Lower) {
        if (Name.size() != Lower.size()) return false;
        for (size_t I = 0; I < Name.size(); ++I)
            if ((Name[I] | 0x20) != Lower[I]) return false;
        return true;
    }

    // A script's or style's text ends only at its own end tag; nothing in it is markup.
    void RawText(std::string_view Lower) {
        for (size_t I = FAt;; ++I) {
            I = FIn.find("</", I);
            if (I == std::string_view::npos) {
                FAt = FIn.size();
                return;
            }
            if (IsNamed(FIn.substr(I + 2, Lower.size()), Lower) && !IsNameChar(At(I + 2 + Lower.size()))) {
                FAt = I;
                return;
            }
        }
    }

    // "&#" and digits, as libxml2 reads them: decimal, or hexadecimal after 'x', up to the first
    // other byte, a ';' there taken too.
    void Reference() {
        if (At(FAt + 1) != '#') {
            ++FAt;
            return;
        }
        const bool Hex = At(FAt + 2) == 'x' || At(FAt + 2) == 'X';
        size_t I = FAt + (Hex ? 3 : 2);
        const size_t Digits = I;
        uint32_t Value = 0;
        for (; I < FIn.size() && (Hex ? IsHexDigit(FIn[I]) : IsDigit(FIn[I])); ++I)
            if (Value < 0x110000) Value = Value * (Hex ? 16 : 10) + uint32_t(DigitValue(FIn[I]));
        if (I == Digits) {
            // No digits: libxml2 would drop "&#"; a browser shows it.
            FEdits.push_back({FAt, FAt + 1, "&amp;"});
            FAt = I;
            return;
        }
        if (At(I) == ';') ++I;
        const char32_t Shown = Browsers(Value);
        if (Shown != 0) FEdits.push_back({FAt, I, Utf8Of(Shown)});
        FAt = I;
    }

    // What a browser shows where libxml2 would show nothing or a control character; 0 where
    // both read the same.
    static char32_t Browsers(uint32_t Value) {
        const char32_t Shown = HtmlNumberedCharacter(Value);
        return Shown == Value ? 0 : Shown;
    }

    std::string_view FIn;
    size_t FAt = 0;
    size_t FLess;  // the first '<' at or after some earlier FAt (npos: none is left)
    std::vector<TEdit> FEdits;
    // The names of the elements the page opened, as the parser names them; "p" also opens by
    // itself around text outside any element.
    std::unordered_set<std::string> FOpened{"p"};
};

}  // namespace

std::string_view ParserInput(std::string_view Utf8, std::string& Storage) {
    const std::vector<TEdit> Edits = TScan(Utf8).Edits();
    if (Edits.empty()) return Utf8;
    Storage.clear();
    Storage.reserve(Utf8.size() + Edits.size() * 4);
    size_t From = 0;
    for (const TEdit& Edit : Edits) {
        Storage.append(Utf8.substr(From, Edit.Begin - From));
        if (Edit.Blank) {
            Storage.append(Edit.End - Edit.Begin, ' ');
        } else {
            Storage += Edit.With;
        }
        From = Edit.End;
    }
    Storage.append(Utf8.substr(From));
    return Storage;
}
