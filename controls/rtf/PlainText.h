#pragma once
#include <QString>
#include <string_view>

class QTextDocument;

// Bytes of unknown encoding: UTF-8 when they are valid UTF-8 (a leading byte order mark dropped),
// else Windows-1252. Everything else that shows downloaded text reads it the same way.
QString DecodeText(std::string_view Bytes);

// Text without mark-up: UTF-8 when the bytes are valid UTF-8, else Windows-1252. Line ends of
// any convention become paragraph breaks; other control characters but the tab are dropped.
QString DecodePlainText(std::string_view Bytes);

// Fills an empty Document with Bytes read as plain text.
void LoadPlainTextDocument(QTextDocument& Document, std::string_view Bytes);
