#pragma once
#include <QTextEdit>

class TStream;

// The rich-text view: shows Rich Text Format documents, or plain text, read from a stream.
// Read-only: it shows documents, it does not edit them.
class TRichEdit : public QTextEdit {
public:
    explicit TRichEdit(QWidget* Parent = nullptr);

    // Replaces the whole content with the rest of Stream. The stream is read as Rich Text Format
    // first; when it is not, it is rewound to where it started and read as plain text. Raises
    // "Failed to Load Stream" when it cannot be read either way; the previous content then stays.
    void LoadFromStream(TStream& Stream);
};
