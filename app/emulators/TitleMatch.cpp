#include "app/emulators/TitleMatch.h"

#include <QString>

#include <algorithm>
#include <array>
#include <set>

namespace {

// Roman numerals up to here are read as numbers: sequels and parts go no higher in practice,
// and a longer word of those letters ("mix", "civil") is a word.
constexpr int KHighestRoman = 39;

std::string RomanOf(int Number) {
    static constexpr std::array<const char*, 4> KTens{"", "x", "xx", "xxx"};
    static constexpr std::array<const char*, 10> KUnits{"", "i", "ii", "iii", "iv",
                                                        "v", "vi", "vii", "viii", "ix"};
    return std::string(KTens[static_cast<size_t>(Number / 10)]) + KUnits[static_cast<size_t>(Number % 10)];
}

std::string ArabicOf(const std::string& Word) {
    for (int Number = 1; Number <= KHighestRoman; ++Number)
        if (Word == RomanOf(Number)) return std::to_string(Number);
    return Word;
}

bool IsAlnum(char C) {
    return (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || static_cast<unsigned char>(C) >= 0x80;
}

// Title without accents, in lower case, its typographic apostrophes and dashes as the keyboard's:
// "Pokémon" is "pokemon", "Mario’s" is "mario's", as one player's file or another writes them.
std::string Folded(std::string_view Title) {
    const QString Decomposed =
        QString::fromUtf8(Title.data(), static_cast<qsizetype>(Title.size())).normalized(QString::NormalizationForm_KD);
    QString Out;
    Out.reserve(Decomposed.size());
    for (const QChar C : Decomposed) {
        if (C.category() == QChar::Mark_NonSpacing) continue;
        const char16_t Code = C.unicode();
        if (Code == u'\u2018' || Code == u'\u2019' || Code == u'\u02BC')
            Out += QLatin1Char('\'');
        else if (Code == u'\u2010' || Code == u'\u2011' || Code == u'\u2013' || Code == u'\u2014')
            Out += QLatin1Char('-');
        else
            Out += C.toLower();
    }
    return Out.toStdString();
}

// Lower case, tags dropped, apostrophes joined ("Mario's" is "marios") and other punctuation a
// break between words; a separator (" - ", ":") is kept as "|" to place a moved "The".
std::string Simplified(std::string_view Title) {
    std::string Out;
    int Depth = 0;
    for (char C : Folded(Title)) {
        if (C == '(' || C == '[') {
            ++Depth;
        } else if ((C == ')' || C == ']') && Depth > 0) {
            --Depth;
        } else if (Depth > 0 || C == '\'') {
        } else if (C >= 'A' && C <= 'Z') {
            Out += static_cast<char>(C - 'A' + 'a');
        } else if (C == ':' || C == '-') {
            Out += " | ";
        } else if (C == ',') {
            Out += " , ";
        } else {
            Out += IsAlnum(C) ? C : ' ';
        }
    }
    return Out;
}

std::vector<std::string> Words(std::string_view Text) {
    std::vector<std::string> Out;
    size_t K = 0;
    while (K < Text.size()) {
        while (K < Text.size() && Text[K] == ' ') ++K;
        const size_t Begin = K;
        while (K < Text.size() && Text[K] != ' ') ++K;
        if (K > Begin) Out.emplace_back(Text.substr(Begin, K - Begin));
    }
    return Out;
}

std::vector<std::string> TitleWords(std::string_view Title) {
    const std::vector<std::string> Raw = Words(Simplified(Title));
    std::vector<std::string> Out;
    for (size_t K = 0; K < Raw.size(); ++K) {
        const std::string& Word = Raw[K];
        if (Word == "|" || Word == ",") continue;
        // A leading "The", and one moved behind a comma to the end of the title or of its part.
        const bool First = Out.empty();
        const bool Moved = Word == "the" && K > 0 && Raw[K - 1] == "," &&
                           (K + 1 == Raw.size() || Raw[K + 1] == "|");
        if (Word == "the" && (First || Moved)) continue;
        Out.push_back(ArabicOf(Word));
    }
    return Out;
}

std::string Joined(const std::vector<std::string>& Words) {
    std::string Out;
    for (const std::string& Word : Words) Out += (Out.empty() ? "" : " ") + Word;
    return Out;
}

// The fewest letters changed, added or taken away to make B of A.
size_t EditDistance(std::string_view A, std::string_view B) {
    std::vector<size_t> Row(B.size() + 1);
    for (size_t J = 0; J <= B.size(); ++J) Row[J] = J;
    for (size_t I = 1; I <= A.size(); ++I) {
        size_t Diagonal = Row[0];
        Row[0] = I;
        for (size_t J = 1; J <= B.size(); ++J) {
            const size_t Above = Row[J];
            Row[J] = std::min({Row[J] + 1, Row[J - 1] + 1, Diagonal + (A[I - 1] == B[J - 1] ? 0 : 1)});
            Diagonal = Above;
        }
    }
    return Row[B.size()];
}

// The same word, or one a slip of a letter away (two in a long word); short words and numbers
// must be the same, or "64" would be "61".
bool AlikeWords(const std::string& A, const std::string& B) {
    if (A == B) return true;
    const size_t Shorter = std::min(A.size(), B.size());
    if (Shorter < 4 || Shorter > 64) return false;
    const size_t Most = Shorter >= 8 ? 2 : 1;
    // Words that differ in length by more can never be that near: most pairs end here.
    if (std::max(A.size(), B.size()) - Shorter > Most) return false;
    return EditDistance(A, B) <= Most;
}

}  // namespace

std::string NormalTitle(std::string_view Title) { return Joined(TitleWords(Title)); }

bool SameTitle(std::string_view A, std::string_view B) {
    const std::string Left = NormalTitle(A);
    return !Left.empty() && Left == NormalTitle(B);
}

std::vector<size_t> NearestTitles(std::string_view Title, const std::vector<std::string>& Titles,
                                  size_t Most) {
    return TTitleIndex(Titles).Nearest(Title, Most);
}

TTitleIndex::TTitleIndex(const std::vector<std::string>& Titles) {
    for (size_t K = 0; K < Titles.size(); ++K) {
        const std::vector<std::string> Words = TitleWords(Titles[K]);
        FByNormal.emplace(Joined(Words), K);
        FWords.emplace_back(Words.begin(), Words.end());
    }
}

std::vector<size_t> TTitleIndex::Same(std::string_view Title) const {
    std::vector<size_t> Out;
    const std::string Normal = NormalTitle(Title);
    if (Normal.empty()) return Out;  // a title of tags alone is no title, as for SameTitle
    const auto [Begin, End] = FByNormal.equal_range(Normal);
    for (auto It = Begin; It != End; ++It) Out.push_back(It->second);
    std::sort(Out.begin(), Out.end());
    return Out;
}

std::vector<size_t> TTitleIndex::Nearest(std::string_view Title, size_t Most) const {
    const std::vector<std::string> Own = TitleWords(Title);
    const std::set<std::string> Mine(Own.begin(), Own.end());
    // Dice's coefficient of the two word sets, as a fraction kept in integers; a word misspelt by
    // a letter or so ("Glacer" for "Glacier") still counts as shared.
    struct TScore {
        size_t Index;
        size_t Shared;
        size_t Total;
    };
    std::vector<TScore> Scores;
    for (size_t K = 0; K < FWords.size(); ++K) {
        const std::set<std::string>& Other = FWords[K];
        size_t Shared = 0;
        for (const std::string& Word : Mine)
            Shared += Other.count(Word) ||
                      std::any_of(Other.begin(), Other.end(),
                                  [&](const std::string& Their) { return AlikeWords(Word, Their); });
        if (Shared > 0) Scores.push_back({K, Shared, Mine.size() + Other.size()});
    }
    std::stable_sort(Scores.begin(), Scores.end(), [](const TScore& A, const TScore& B) {
        return A.Shared * B.Total > B.Shared * A.Total;
    });
    std::vector<size_t> Out;
    for (size_t K = 0; K < Scores.size() && K < Most; ++K) Out.push_back(Scores[K].Index);
    return Out;
}
