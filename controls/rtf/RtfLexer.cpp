/*
 * Splits Rich Text Format bytes into tokens on demand; FPos into the input view is its only state.
 * Next skips line ends and picks the token by the next byte: a group mark, a control sequence
 * after a backslash, or a run of plain bytes. Each call either moves FPos forward by at least one
 * byte or returns End, so a loop calling Next until End always finishes.
 */
#include "controls/rtf/RtfLexer.h"

#include <limits>

#include "core/Text.h"

namespace {

bool IsLetter(char C) {
    return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
}
bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}
bool IsLineEnd(char C) {
    return C == '\r' || C == '\n';
}

}  // namespace

TRtfToken TRtfLexer::Next() {
    while (!AtEnd() && IsLineEnd(FIn[FPos])) ++FPos;
    // A default-built token has kind End.
    if (AtEnd()) return {};
    TRtfToken T;
    switch (FIn[FPos]) {
        case '{':
            ++FPos;
            T.Kind = TRtfTokenKind::GroupOpen;
            return T;
        case '}':
            ++FPos;
            T.Kind = TRtfTokenKind::GroupClose;
            return T;
        case '\\':
            ++FPos;
            return ReadControl();
        default:
            return ReadText();
    }
}

TRtfToken TRtfLexer::ReadControl() {
    // A backslash that is the last input byte yields End.
    if (AtEnd()) return {};
    char C = FIn[FPos];
    if (IsLetter(C)) return ReadWord();
    if (C == '\'') {
        ++FPos;
        return ReadHexByte();
    }
    ++FPos;
    TRtfToken T;
    T.Kind = TRtfTokenKind::Symbol;
    // A backslash followed by CR or LF becomes the symbol '\n', which the reader takes as a
    // paragraph end.
    T.Symbol = IsLineEnd(C) ? '\n' : C;
    return T;
}

TRtfToken TRtfLexer::ReadWord() {
    size_t Start = FPos;
    while (!AtEnd() && IsLetter(FIn[FPos])) ++FPos;
    TRtfToken T;
    T.Kind = TRtfTokenKind::Word;
    T.Chars = FIn.substr(Start, FPos - Start);
    T.Param = ReadParam(T.HasParam);
    // A single space delimits the word and belongs to it.
    if (!AtEnd() && FIn[FPos] == ' ') ++FPos;
    // \bin must be followed by its count; its raw bytes are passed over, so braces or backslashes
    // inside them do not become tokens.
    if (T.Chars == "bin" && T.HasParam) {
        SkipBinary(T.Param);
        T.Kind = TRtfTokenKind::Binary;
    }
    return T;
}

int32_t TRtfLexer::ReadParam(bool& HasParam) {
    // A minus sign counts only when a digit follows. In "\li-x" the parameter is absent, and "-x"
    // stays in the input as text.
    bool Negative = !AtEnd() && FIn[FPos] == '-' && FPos + 1 < FIn.size() && IsDigit(FIn[FPos + 1]);
    if (Negative) ++FPos;
    HasParam = !AtEnd() && IsDigit(FIn[FPos]);
    // Accumulate in 64 bits and saturate, so an absurd number still costs one pass.
    constexpr int64_t Limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t Value = 0;
    while (!AtEnd() && IsDigit(FIn[FPos])) {
        // Digits stop adding once Value reaches Limit, 2^31. "-2147483648" reaches exactly Limit
        // and negates to the int32 minimum. "99999999999" stops growing and returns the int32
        // maximum.
        if (Value < Limit) Value = Value * 10 + (FIn[FPos] - '0');
        ++FPos;
    }
    if (Negative) Value = -Value;
    if (Value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (Value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(Value);
}

void TRtfLexer::SkipBinary(int32_t Count) {
    if (Count <= 0) return;
    size_t Left = FIn.size() - FPos;
    // The count is clamped to the bytes that remain, so a too-large \bin ends the input.
    FPos += static_cast<size_t>(Count) < Left ? static_cast<size_t>(Count) : Left;
}

TRtfToken TRtfLexer::ReadHexByte() {
    // A truncated escape keeps the digits it has; one with none yields nothing visible.
    int Value = 0;
    int Digits = 0;
    // At most two hex digits are read. "\'4z" yields byte 0x04 and leaves "z" as text.
    while (Digits < 2 && !AtEnd() && HexDigitValue(FIn[FPos]) >= 0) {
        Value = Value * 16 + HexDigitValue(FIn[FPos]);
        ++FPos;
        ++Digits;
    }
    TRtfToken T;
    if (Digits == 0) {
        // An empty Text token carries no bytes, so it adds no character.
        T.Kind = TRtfTokenKind::Text;
        return T;
    }
    T.Kind = TRtfTokenKind::HexByte;
    T.Byte = static_cast<uint8_t>(Value);
    return T;
}

TRtfToken TRtfLexer::ReadText() {
    size_t Start = FPos;
    while (!AtEnd()) {
        char C = FIn[FPos];
        // The run stops before a line end; the next call to Next drops it.
        if (C == '{' || C == '}' || C == '\\' || IsLineEnd(C)) break;
        ++FPos;
    }
    TRtfToken T;
    T.Kind = TRtfTokenKind::Text;
    T.Chars = FIn.substr(Start, FPos - Start);
    return T;
}
