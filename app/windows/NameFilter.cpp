#include "app/windows/NameFilter.h"

#include <algorithm>
#include <numeric>

QStringList QueryWords(const QString& Query) {
    return Query.simplified().toCaseFolded().split(u' ', Qt::SkipEmptyParts);
}

// The ends are found in the folded text itself: folding may change a name's length.
TFoldedNames::TFoldedNames(const QString& Names, int Count) : FText(Names.toCaseFolded()) {
    if (Count <= 0) return;
    for (qsizetype I = FText.indexOf(u'\n'); I >= 0; I = FText.indexOf(u'\n', I + 1))
        FEnds.push_back(I);
    FEnds.push_back(FText.size());
    FEnds.resize(static_cast<size_t>(Count), FText.size());
}

QStringView TFoldedNames::Name(size_t Index) const {
    const qsizetype Start = Index == 0 ? 0 : std::min(FEnds[Index - 1] + 1, FText.size());
    return QStringView(FText).mid(Start, FEnds[Index] - Start);
}

// The longest word is searched for through the whole text at once, which skips most names
// without looking at them one by one; the names it is found in are then checked for the others.
// A word holds no blank, so no place where it is found runs from one name into the next.
std::vector<int> TFoldedNames::Matching(const QStringList& Words) const {
    std::vector<int> Found;
    if (Words.isEmpty()) {
        Found.resize(FEnds.size());
        std::iota(Found.begin(), Found.end(), 0);
        return Found;
    }
    const QString& Scan = *std::max_element(
        Words.begin(), Words.end(), [](const QString& A, const QString& B) { return A.size() < B.size(); });
    const QStringView Text(FText);
    auto End = FEnds.begin();
    for (qsizetype Hit = Text.indexOf(Scan); Hit >= 0 && End != FEnds.end();) {
        End = std::lower_bound(End, FEnds.end(), Hit + Scan.size());
        if (End == FEnds.end()) break;
        const size_t Index = static_cast<size_t>(End - FEnds.begin());
        const QStringView Candidate = Name(Index);
        if (std::all_of(Words.begin(), Words.end(),
                        [&](const QString& W) { return Candidate.contains(W); }))
            Found.push_back(static_cast<int>(Index));
        Hit = Text.indexOf(Scan, *End + 1);
    }
    return Found;
}
