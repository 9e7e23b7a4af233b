#pragma once
// The classic text forms of an IPv4 address.
#include <cstdint>

// Accepts a, a.b, a.b.c and a.b.c.d, each part decimal, octal (leading 0) or hexadecimal (0x),
// the last part filling the bytes that remain; nothing else, not even blanks. The address comes
// out in network byte order.
bool ParseInetAddress(const char* Text, uint32_t* NetOrder);

// Dotted decimal into Out, which holds at least 16 characters.
void FormatInetAddress(uint32_t NetOrder, char* Out);
