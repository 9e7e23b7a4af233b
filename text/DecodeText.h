#pragma once
// A document's bytes as text when nobody declared their encoding: the lists, pages and bulletins
// the servers send. Everything that shows or reads downloaded text decodes it here, so that a list
// reads the same in a window, on the command line and in the rich-text view.
#include <QString>
#include <string>
#include <string_view>

// Bytes of unknown encoding: UTF-16 (little or big endian) when they start with its byte order
// mark, else UTF-8 when they are valid UTF-8 (a leading byte order mark dropped), else
// Windows-1252. A character 0 becomes U+FFFD, as does half a UTF-16 character at the end.
// Everything else that shows downloaded text reads it the same way.
QString DecodeText(std::string_view Bytes);

// Bytes that start with a UTF-16 byte order mark, decoded and written as UTF-8 without a mark;
// any others as they are. What reads text byte by byte (lines, tags) reads UTF-16 through it.
std::string AsUtf8IfUtf16(std::string Bytes);

// Text without mark-up, decoded as DecodeText decodes it. Line ends of any convention become
// paragraph breaks; other control characters but the tab, the character 0 among them, are
// dropped.
QString DecodePlainText(std::string_view Bytes);
