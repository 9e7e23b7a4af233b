#include "platform/InetText.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace {

int DigitValue(char C, int Base) {
    const unsigned char U = static_cast<unsigned char>(C);
    int V;
    if (std::isdigit(U))
        V = C - '0';
    else if (std::isxdigit(U))
        V = std::tolower(U) - 'a' + 10;
    else
        return -1;
    return V < Base ? V : -1;
}

// One part at Text; advances past it. False when it has no digit or exceeds 32 bits.
bool ParsePart(const char*& Text, uint64_t* Value) {
    int Base = 10;
    if (Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) {
        Base = 16;
        Text += 2;
    } else if (Text[0] == '0') {
        Base = 8;
    }
    const char* Start = Text;
    uint64_t V = 0;
    for (int D; (D = DigitValue(*Text, Base)) >= 0; ++Text) {
        V = V * static_cast<unsigned>(Base) + static_cast<unsigned>(D);
        if (V > 0xFFFFFFFFu) return false;
    }
    *Value = V;
    return Text != Start;
}

}  // namespace

bool ParseInetAddress(const char* Text, uint32_t* NetOrder) {
    if (!Text) return false;
    uint64_t Parts[4];
    int Count = 0;
    for (;;) {
        if (Count == 4 || !ParsePart(Text, &Parts[Count])) return false;
        ++Count;
        if (*Text == '\0') break;
        if (*Text++ != '.') return false;
    }
    // Every part but the last is one byte; the last fills what remains.
    uint32_t Host = 0;
    for (int I = 0; I < Count - 1; ++I) {
        if (Parts[I] > 0xFF) return false;
        Host |= static_cast<uint32_t>(Parts[I]) << (24 - 8 * I);
    }
    const int RestBits = 32 - 8 * (Count - 1);
    const uint64_t Last = Parts[Count - 1];
    if (RestBits < 32 && Last >= (uint64_t{1} << RestBits)) return false;
    Host |= static_cast<uint32_t>(Last);
    const uint8_t Bytes[4] = {static_cast<uint8_t>(Host >> 24), static_cast<uint8_t>(Host >> 16),
                              static_cast<uint8_t>(Host >> 8), static_cast<uint8_t>(Host)};
    std::memcpy(NetOrder, Bytes, 4);
    return true;
}

// By hand: every connection formats its address, and snprintf would parse its format each time.
void FormatInetAddress(uint32_t NetOrder, char* Out) {
    uint8_t B[4];
    std::memcpy(B, &NetOrder, 4);
    char* P = Out;
    for (int I = 0; I < 4; ++I) {
        if (I > 0) *P++ = '.';
        P = std::to_chars(P, Out + 15, B[I]).ptr;
    }
    *P = '\0';
}
