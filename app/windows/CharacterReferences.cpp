#include "app/windows/CharacterReferences.h"

#include <libxml/HTMLparser.h>

#include <algorithm>
#include <string>
#include <unordered_map>

#include "core/HtmlNumbers.h"

namespace {

constexpr char32_t PastUnicode = 0x110000;

// No name of the table is longer; a longer run of letters is no name and is never looked up.
constexpr qsizetype LongestName = 16;

bool IsAsciiLetterOrDigit(QChar C) {
    const char16_t U = C.unicode();
    return (U >= u'0' && U <= u'9') || (U >= u'a' && U <= u'z') || (U >= u'A' && U <= u'Z');
}

int DigitValue(QChar C, int Base) {
    const char16_t U = C.unicode();
    int Value = 99;
    if (U >= u'0' && U <= u'9') Value = U - u'0';
    if (U >= u'a' && U <= u'f') Value = U - u'a' + 10;
    if (U >= u'A' && U <= u'F') Value = U - u'A' + 10;
    return Value < Base ? Value : -1;
}

// libxml2 looks a name up by going through its table; names met are kept, so that a page full of
// references pays that once per name. The table has a few hundred names, so the map stays small.
char32_t NamedCharacter(const std::string& Name) {
    static std::unordered_map<std::string, char32_t> Known;
    if (const auto It = Known.find(Name); It != Known.end()) return It->second;
    const htmlEntityDesc* Entity = htmlEntityLookup(reinterpret_cast<const xmlChar*>(Name.c_str()));
    if (!Entity) return 0;
    Known.emplace(Name, Entity->value);
    return Entity->value;
}

// The character a number stands for, as HTML reads it; a line end stays within the view's line.
char32_t NumberedCharacter(char32_t Number) {
    if (Number == u'\n' || Number == u'\r') return u' ';
    return HtmlNumberedCharacter(Number);
}

struct TReference {
    qsizetype Length = 0;  // 0: no reference here
    char32_t Character = 0;
};

// "&#" at At: the digits, saturated past U+10FFFF so that no number overflows.
TReference NumericAt(const QString& Text, qsizetype At) {
    qsizetype I = At + 2;
    int Base = 10;
    if (I < Text.size() && (Text[I] == u'x' || Text[I] == u'X')) {
        Base = 16;
        ++I;
    }
    const qsizetype DigitsFrom = I;
    char32_t Number = 0;
    for (int Digit; I < Text.size() && (Digit = DigitValue(Text[I], Base)) >= 0; ++I)
        Number = Number >= PastUnicode ? PastUnicode : Number * static_cast<char32_t>(Base) + static_cast<char32_t>(Digit);
    if (I == DigitsFrom) return {};
    if (I < Text.size() && Text[I] == u';') ++I;
    return {I - At, NumberedCharacter(Number)};
}

// "&NAME;" at At, when NAME is in the table.
TReference NamedAt(const QString& Text, qsizetype At) {
    qsizetype I = At + 1;
    while (I < Text.size() && I - At <= LongestName && IsAsciiLetterOrDigit(Text[I])) ++I;
    if (I == At + 1 || I - At > LongestName || I == Text.size() || Text[I] != u';') return {};
    const char32_t Character = NamedCharacter(Text.mid(At + 1, I - At - 1).toStdString());
    if (Character == 0) return {};
    return {I + 1 - At, Character};
}

TReference ReferenceAt(const QString& Text, qsizetype At) {
    if (At + 1 < Text.size() && Text[At + 1] == u'#') return NumericAt(Text, At);
    return NamedAt(Text, At);
}

}  // namespace

void ReadCharacterReferences(QString& Text) {
    qsizetype Amp = Text.indexOf(u'&');
    if (Amp < 0) return;
    QChar* const Data = Text.data();
    qsizetype Out = Amp;
    for (qsizetype I = Amp; Amp >= 0; I = Amp) {
        const TReference R = ReferenceAt(Text, Amp);
        if (R.Length == 0) {
            Data[Out++] = Data[I++];
        } else {
            // A reference is at least three characters long and gives at most two.
            for (const char16_t Unit : QChar::fromUcs4(R.Character)) Data[Out++] = Unit;
            I += R.Length;
        }
        Amp = Text.indexOf(u'&', I);
        const qsizetype RunEnd = Amp < 0 ? Text.size() : Amp;
        std::copy(Data + I, Data + RunEnd, Data + Out);
        Out += RunEnd - I;
    }
    Text.truncate(Out);
}
