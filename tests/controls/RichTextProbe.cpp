/*
 * Test helpers over QTextDocument: they read RTF into a new document, list its paragraphs, look up
 * the character or paragraph format at some given text, and read fixture files found under
 * KV_SOURCE_DIR.
 */
#include "controls/RichTextProbe.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <fstream>
#include <sstream>

#include "controls/rtf/RtfDocument.h"

std::unique_ptr<QTextDocument> ReadRtf(std::string_view Rtf) {
    auto Document = std::make_unique<QTextDocument>();
    EXPECT_TRUE(LoadRtfDocument(*Document, Rtf)) << Rtf;
    return Document;
}

QString Paragraphs(const QTextDocument& Document) {
    QStringList Lines;
    for (QTextBlock B = Document.begin(); B.isValid(); B = B.next()) Lines << B.text();
    return Lines.join(u'\n');
}

namespace {
QTextCursor Find(const QTextDocument& Document, const QString& Text) {
    // Matches case-sensitively from the start. A null cursor fails the calling test, and the
    // callers then return a default format.
    QTextCursor C = Document.find(Text, 0, QTextDocument::FindCaseSensitively);
    EXPECT_FALSE(C.isNull()) << "not found: " << Text.toStdString();
    return C;
}
}  // namespace

QTextCharFormat FormatOf(const QTextDocument& Document, const QString& Text) {
    QTextCursor C = Find(Document, Text);
    if (C.isNull()) return {};
    // charFormat gives the format of the character before the cursor, so (size+1)/2 always lands
    // on a character of the match. "News" gives start+2, the format of "e"; a single character
    // gives start+1, the format of that character itself.
    C.setPosition(C.selectionStart() + static_cast<int>(Text.size() + 1) / 2);
    return C.charFormat();
}

QTextBlockFormat BlockOf(const QTextDocument& Document, const QString& Text) {
    QTextCursor C = Find(Document, Text);
    return C.isNull() ? QTextBlockFormat() : C.blockFormat();
}

std::string ReadTestFile(const std::string& RelativePath) {
    // Binary mode keeps every byte as it is, with no line-end translation.
    std::ifstream In(std::string(KV_SOURCE_DIR) + "/" + RelativePath, std::ios::binary);
    EXPECT_TRUE(In.good()) << RelativePath;
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}
