// Fuzz target of the rich-text view's reading: any bytes must load without a fault.
#include <QTextDocument>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "controls/rtf/PlainText.h"
#include "controls/rtf/RtfDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    QTextDocument Document;
    if (!LoadRtfDocument(Document, Bytes)) LoadPlainTextDocument(Document, Bytes);
    // Laying the result out reaches the table and paragraph geometry as well.
    Document.setTextWidth(320);
    (void)Document.size();
    return 0;
}
