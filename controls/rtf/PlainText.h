#pragma once
#include <string_view>

#include "text/DecodeText.h"

class QTextDocument;

// Fills an empty Document with Bytes read as plain text.
void LoadPlainTextDocument(QTextDocument& Document, std::string_view Bytes);
