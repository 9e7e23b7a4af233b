/*
 * Turns downloaded bytes into text by choosing one decoding from their first bytes. DecodedAsSent
 * reads UTF-16 after a byte order mark, else tries UTF-8 and falls back to Windows-1252.
 * DecodeText then replaces character 0, and DecodePlainText folds line ends and drops controls.
 */
#include "text/DecodeText.h"

#include <QStringDecoder>
#include <optional>

#include "text/CodePages.h"

namespace {
std::optional<QStringConverter::Encoding> Utf16Marked(std::string_view Bytes) {
    if (Bytes.starts_with("\xFF\xFE")) return QStringConverter::Utf16LE;
    if (Bytes.starts_with("\xFE\xFF")) return QStringConverter::Utf16BE;
    return std::nullopt;
}

QString Decoded(std::string_view Bytes, QStringConverter::Encoding Encoding, bool& Valid) {
    // Stateless, so each call decodes its bytes on their own, with nothing carried over from an
    // earlier call.
    QStringDecoder Decoder(Encoding, QStringConverter::Flag::Stateless);
    QString Text = Decoder(QByteArrayView(Bytes.data(), static_cast<qsizetype>(Bytes.size())));
    Valid = !Decoder.hasError();
    return Text;
}

QString DecodedUtf16(std::string_view Bytes, QStringConverter::Encoding Encoding) {
    Bytes.remove_prefix(2);
    // Half a character at the end is no character; it must not take its neighbour with it.
    const bool Odd = Bytes.size() % 2 != 0;
    // Five bytes after the mark decode as two characters, then one U+FFFD stands for the fifth
    // byte.
    if (Odd) Bytes.remove_suffix(1);
    bool Valid = true;
    QString Text = Decoded(Bytes, Encoding, Valid);
    if (Odd) Text.append(QChar::ReplacementCharacter);
    return Text;
}

QString DecodedUtf8Or1252(std::string_view Bytes) {
    if (Bytes.starts_with("\xEF\xBB\xBF")) Bytes.remove_prefix(3);
    bool Valid = true;
    QString Text = Decoded(Bytes, QStringConverter::Utf8, Valid);
    if (Valid) return Text;
    // One invalid sequence discards the whole UTF-8 result, so mixed text is read entirely as
    // 1252, one character per byte.
    Text.clear();
    Text.reserve(static_cast<qsizetype>(Bytes.size()));
    const TCodePage& Cp1252 = TCodePage::Of(1252);
    for (char C : Bytes) Text.append(QChar(Cp1252.Single(static_cast<uint8_t>(C))));
    return Text;
}
// The text with its control characters as they came.
QString DecodedAsSent(std::string_view Bytes) {
    const std::optional<QStringConverter::Encoding> Utf16 = Utf16Marked(Bytes);
    return Utf16 ? DecodedUtf16(Bytes, *Utf16) : DecodedUtf8Or1252(Bytes);
}
}  // namespace

QString DecodeText(std::string_view Bytes) {
    QString Text = DecodedAsSent(Bytes);
    // A character 0 would end the text for much of what shows it.
    Text.replace(QChar(u'\0'), QChar::ReplacementCharacter);
    return Text;
}

std::string AsUtf8IfUtf16(std::string Bytes) {
    if (!Utf16Marked(Bytes)) return Bytes;
    // This goes through DecodeText, so a character 0 comes out as U+FFFD in the UTF-8.
    return DecodeText(Bytes).toStdString();
}

QString DecodePlainText(std::string_view Bytes) {
    QString In = DecodedAsSent(Bytes);
    QString Out;
    Out.reserve(In.size());
    for (qsizetype I = 0; I < In.size(); ++I) {
        QChar C = In[I];
        // A lone "\r" and the pair "\r\n" each give one "\n". Below 0x20, only the newline and the
        // tab are kept.
        if (C == u'\r') {
            Out.append(u'\n');
            if (I + 1 < In.size() && In[I + 1] == u'\n') ++I;
        } else if (C.unicode() >= 0x20 || C == u'\n' || C == u'\t') {
            Out.append(C);
        }
    }
    return Out;
}
