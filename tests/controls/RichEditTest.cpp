/*
 * Tests TRichEdit::LoadFromStream: Rich Text Format is shown formatted and read-only; other bytes
 * are shown as plain text after their encoding is recognised. Reading starts where the stream
 * stands, each load replaces what was shown, and a stream that cannot be read throws while the
 * previous content stays.
 */
#include <gtest/gtest.h>

#include <QTextCursor>

#include "controls/RichEdit.h"
#include "controls/RichTextProbe.h"
#include "core/Exception.h"
#include "core/Streams.h"

namespace {

TMemoryStream StreamOf(const std::string& Bytes) {
    TMemoryStream S;
    S.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    // Rewinds the stream, so a load reads the bytes from their first one.
    S.SetPosition(0);
    return S;
}

void Load(TRichEdit& View, const std::string& Bytes) {
    TMemoryStream S = StreamOf(Bytes);
    View.LoadFromStream(S);
}

std::string Shown(const TRichEdit& View) {
    return Paragraphs(*View.document()).toStdString();
}

// A stream whose reads fail after Good bytes, as a vanished file or a broken disk would.
class TFailingStream : public TMemoryStream {
public:
    // Every Read throws. FailSeek makes Seek throw as well, so that both a failed read and a
    // failed seek are tried.
    explicit TFailingStream(bool FailSeek = false) : FFailSeek(FailSeek) {}
    int64_t Read(void*, int64_t) override { throw Exception("Read error"); }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
        if (FFailSeek) throw Exception("Seek error");
        return TMemoryStream::Seek(Offset, Origin);
    }

private:
    bool FFailSeek;
};

TEST(RichEdit, ShowsRichTextFormatted) {
    TRichEdit View;
    Load(View, R"({\rtf1 {\b News}\par Body})");
    EXPECT_EQ(Shown(View), "News\nBody");
    EXPECT_EQ(FormatOf(*View.document(), "News").fontWeight(), QFont::Bold);
    EXPECT_TRUE(View.isReadOnly());
}

TEST(RichEdit, ShowsOtherTextAsPlainText) {
    struct TCase {
        std::string Bytes;
        const char* Shown;
    };
    // Lone CR and CRLF both end a line, and braces and backslashes are kept as literal text. Bytes
    // that are not valid UTF-8 are read as Windows-1252, and a BOM is dropped. Control bytes such
    // as 0x01 and NUL are removed while the tab stays; the length 6 keeps the NUL inside the
    // string. "{\rt" is not the RTF header, so it is shown as plain text.
    const TCase Cases[] = {
        {"Line one\r\nLine {two}\rLine \\three\n", "Line one\nLine {two}\nLine \\three\n"},
        {"caf\xe9 \x93quoted\x94", "café “quoted”"},  // Windows-1252
        {"caf\xc3\xa9 \xe2\x80\x94", "café —"},       // UTF-8
        {"\xef\xbb\xbf"
         "bom",
         "bom"},
        {std::string("a\tb\x01\x00"
                     "c",
                     6),
         "a\tbc"},
        {"{\\rt not quite", "{\\rt not quite"},
        {"", ""},
    };
    for (const auto& C : Cases) {
        TRichEdit View;
        Load(View, C.Bytes);
        EXPECT_EQ(Shown(View), C.Shown) << C.Bytes;
    }
}

TEST(RichEdit, ReadsFromWhereTheStreamStands) {
    TRichEdit View;
    TMemoryStream S = StreamOf("HEADER{\\rtf1 Rich}");
    // Skips the six bytes of "HEADER".
    S.SetPosition(6);
    View.LoadFromStream(S);
    EXPECT_EQ(Shown(View), "Rich");

    // Plain text is read again from the same starting point, not from the stream's start.
    TMemoryStream P = StreamOf("HEADERplain");
    P.SetPosition(6);
    View.LoadFromStream(P);
    EXPECT_EQ(Shown(View), "plain");
}

TEST(RichEdit, EachLoadReplacesTheContent) {
    TRichEdit View;
    Load(View, R"({\rtf1 First bulletin})");
    Load(View, R"({\rtf1 Second bulletin})");
    EXPECT_EQ(Shown(View), "Second bulletin");
    Load(View, "plain third");
    EXPECT_EQ(Shown(View), "plain third");
    Load(View, R"({\rtf1 Fourth})");
    EXPECT_EQ(Shown(View), "Fourth");
}

TEST(RichEdit, UnreadableStreamFailsAndKeepsThePreviousContent) {
    for (bool FailSeek : {false, true}) {
        TRichEdit View;
        Load(View, R"({\rtf1 Kept})");
        TFailingStream Broken(FailSeek);
        try {
            View.LoadFromStream(Broken);
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), "Failed to Load Stream");
        }
        EXPECT_EQ(Shown(View), "Kept");
    }
}

TEST(RichEdit, LoadsTheFixturesFromFiles) {
    TRichEdit View;
    TFileStream File(std::string(KV_SOURCE_DIR) + "/tests/data/rtf/writer.rtf", fmOpenRead);
    View.LoadFromStream(File);
    EXPECT_TRUE(Shown(View).starts_with("Summer Contest\n"));
    // After loading, the cursor is at the start of the document.
    EXPECT_EQ(View.textCursor().position(), 0);
}

}  // namespace
