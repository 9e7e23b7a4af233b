#pragma once
// A page's text shows its characters, not the references they were written as: "&amp;" reads
// "&" in the page view as it does in a browser.
#include <QString>

// Reads the character references in Text, in place (the text never grows):
// - a named one, "&NAME;", by HTML 4's names (libxml2's table, the names pages of this kind use);
//   an unknown name, or one without its ";", stays as written;
// - a numeric one, "&#DIGITS;" or "&#xHEX;", as browsers read it (the ";" may be missing):
//   0, a surrogate or a number past U+10FFFF gives U+FFFD, 128 to 159 the Windows-1252
//   character a page written on Windows meant, and a line end a space, so that the page keeps
//   its lines.
void ReadCharacterReferences(QString& Text);
