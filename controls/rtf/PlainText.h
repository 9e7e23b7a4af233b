#pragma once
#include <QString>
#include <string_view>

class QTextDocument;

// Text without mark-up: UTF-8 when the bytes are valid UTF-8, else Windows-1252. Line ends of
// any convention become paragraph breaks; other control characters but the tab are dropped.
QString DecodePlainText(std::string_view Bytes);

// Fills an empty Document with Bytes read as plain text.
void LoadPlainTextDocument(QTextDocument& Document, std::string_view Bytes);
