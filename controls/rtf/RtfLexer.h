#pragma once
#include <cstdint>
#include <string_view>

enum class TRtfTokenKind : uint8_t {
    End,         // no more input
    GroupOpen,   // {
    GroupClose,  // }
    Word,        // \letters with an optional signed number
    Symbol,      // \ and one other character; a line end after \ reads as '\n'
    HexByte,     // \'hh
    Text,        // a run of plain bytes, line ends dropped
    Binary       // \binN with its N raw bytes already passed over
};

struct TRtfToken {
    TRtfTokenKind Kind = TRtfTokenKind::End;
    std::string_view Chars;  // Word: its letters; Text: its bytes
    bool HasParam = false;
    int32_t Param = 0;  // saturates at the 32-bit limits
    char Symbol = 0;
    uint8_t Byte = 0;
};

// Splits Rich Text Format into tokens in one pass; any byte sequence yields tokens and an End.
class TRtfLexer {
public:
    explicit TRtfLexer(std::string_view Input) : FIn(Input) {}
    TRtfToken Next();

private:
    TRtfToken ReadControl();
    TRtfToken ReadWord();
    TRtfToken ReadHexByte();
    TRtfToken ReadText();
    int32_t ReadParam(bool& HasParam);
    void SkipBinary(int32_t Count);
    bool AtEnd() const { return FPos >= FIn.size(); }

    std::string_view FIn;
    size_t FPos = 0;
};
