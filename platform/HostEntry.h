#pragma once
// A HOSTENT laid out inside one caller's buffer: the record at its start, then the alias and
// address lists, the addresses and the name, every pointer pointing into the same buffer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bytes WriteHostEntry needs, at most, for these contents.
size_t HostEntrySize(const std::string& Name, const std::vector<uint32_t>& Addresses);

// False, writing nothing, when Len bytes at Buf are too few. The record itself is written at Buf;
// callers that read it in place give a buffer aligned for HOSTENT.
bool WriteHostEntry(char* Buf, size_t Len, const std::string& Name,
                    const std::vector<uint32_t>& Addresses);
