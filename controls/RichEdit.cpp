/*
 * Reads a stream into a new QTextDocument and swaps it into this read-only view. ReadStream first
 * tries Rich Text Format through ReadAs. If that fails, it seeks back to where it started and
 * reads plain text with the same font. LoadFromStream throws when neither reading works, so the
 * old document stays shown. Otherwise it installs the new document and frees the one it replaces
 * only if this view owns it.
 */
#include "controls/RichEdit.h"

#include <QPointer>
#include <QTextDocument>
#include <memory>

#include "controls/rtf/PlainText.h"
#include "controls/rtf/RtfDocument.h"
#include "core/Exception.h"
#include "core/Streams.h"

namespace {

using TDocumentPtr = std::unique_ptr<QTextDocument>;

// Each reading owns its bytes and its document, so a failure leaves nothing half-built behind.
TDocumentPtr ReadAs(TStream& Stream, const QFont& Font, bool Rich) {
    try {
        std::string Bytes = Stream.ReadAll();
        auto Document = std::make_unique<QTextDocument>();
        Document->setDefaultFont(Font);
        if (Rich) {
            if (!LoadRtfDocument(*Document, Bytes)) return nullptr;
        } else {
            LoadPlainTextDocument(*Document, Bytes);
        }
        return Document;
    } catch (const std::exception&) {
        return nullptr;
    }
}

TDocumentPtr ReadStream(TStream& Stream, const QFont& Font) {
    int64_t Start = 0;
    try {
        Start = Stream.Position();
    } catch (const std::exception&) {
        return nullptr;
    }
    // A null result from ReadAs means a failed read or bytes that LoadRtfDocument rejects.
    if (auto Document = ReadAs(Stream, Font, true)) return Document;
    try {
        // ReadAs has already consumed the stream through ReadAll, so the plain-text attempt needs
        // the position from before it.
        Stream.Seek(Start, soBeginning);
    } catch (const std::exception&) {
        return nullptr;
    }
    return ReadAs(Stream, Font, false);
}

}  // namespace

TRichEdit::TRichEdit(QWidget* Parent) : QTextEdit(Parent) {
    setReadOnly(true);
}

void TRichEdit::LoadFromStream(TStream& Stream) {
    TDocumentPtr Document = ReadStream(Stream, font());
    if (!Document) throw Exception("Failed to Load Stream");
    // Qt frees the view's first document itself; the ones given here are this view's to free.
    QPointer<QTextDocument> Old = document();
    // Parenting to the view ties the new document's lifetime to it once it leaves the unique_ptr.
    Document->setParent(this);
    setDocument(Document.release());
    // QPointer turns null if Old was already destroyed, so this never deletes a freed document.
    if (Old && Old->parent() == this) delete Old;
    moveCursor(QTextCursor::Start);
}
