#pragma once
// Which names a typed query finds: letter case is ignored (Unicode case folding), the query is
// split into words at blanks, and a name is found when every word occurs in it somewhere, in any
// order ("rally orbit" finds "Orbit Yeti Rally").
#include <QString>
#include <QStringList>
#include <vector>

// The words of Query, folded; none for an empty or blank query.
QStringList QueryWords(const QString& Query);

// A list's names folded once, so that each keystroke only scans them.
class TFoldedNames {
public:
    // Names: Count names joined by '\n'.
    TFoldedNames(const QString& Names, int Count);

    // The indexes of the names holding every one of Words (from QueryWords), rising; every name
    // when there are no words.
    std::vector<int> Matching(const QStringList& Words) const;

private:
    QStringView Name(size_t Index) const;

    QString FText;                 // the folded names joined by '\n'
    std::vector<qsizetype> FEnds;  // where each name ends in FText
};
