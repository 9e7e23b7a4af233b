#pragma once
// Which of a page's codes a line of its text belongs to, for Copy Code.
#include <QString>
#include <vector>

#include "codes/Code.h"

// The code one of whose lines Line holds (blanks and letter case aside), else the first code
// whose name it holds; null when neither.
const TCode* CodeAtLine(const std::vector<TCode>& Codes, const QString& Line);

// Code's lines, one per line, for the clipboard.
QString CodeLinesText(const TCode& Code);
