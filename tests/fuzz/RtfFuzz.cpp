// Fuzz target of the rich-text view's reading: any bytes up to KMaxInput must load and lay out
// without a fault, in bounded time, as the view lays them out.
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextOption>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "controls/rtf/HeightBudget.h"
#include "controls/rtf/PlainText.h"
#include "controls/rtf/RtfDocument.h"

namespace {
constexpr size_t KMaxInput = 256 * 1024;
constexpr int KWidth = 430;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size > KMaxInput) return 0;
    std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    QTextDocument Document;
    // The wrap mode QTextEdit gives its documents, which breaks words longer than a line.
    QTextOption Option = Document.defaultTextOption();
    Option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Document.setDefaultTextOption(Option);
    if (!LoadRtfDocument(Document, Bytes)) LoadPlainTextDocument(Document, Bytes);
    // Laid out whole at the width of the news window's view.
    Document.setTextWidth(KWidth);
    (void)Document.documentLayout()->documentSize();
    return 0;
}
