#pragma once

#include <QString>

class QPlainTextEdit;

// Puts a page's text into a plain-text view, its character references read
// (ReadCharacterReferences: "&amp;" shows "&"). A view holds one text block per line, and building
// those blocks costs Qt far more than the text itself (a 20 MB page, 400,000 lines, takes over a
// second). A long page is therefore put in with its lines grouped, several to a block, joined by
// line separators (U+2028): the layout breaks a line there as at a line end, toPlainText() gives
// '\n' for them, and the view shows, scrolls, selects and finds exactly as before. A short page
// keeps one block per line.
void ShowPageText(QPlainTextEdit& View, QString Text);

// Pages with more lines than this are grouped; below it, building the blocks takes a few
// milliseconds and every line stays a block of its own.
constexpr int LinesPerBlockFrom = 2000;
