/*
 * Builds an IPv4 HOSTENT inside a caller's buffer. The buffer holds the record, padding up to
 * pointer alignment, an empty alias list, a null-ended list of address pointers, the 4-byte
 * addresses and then the name. Because the buffer's address is not known in advance, HostEntrySize
 * counts the worst-case padding.
 */
#include "platform/HostEntry.h"

#include <cstring>

#include "platform/Winsock.h"

namespace {
constexpr size_t PointerSize = sizeof(char*);

size_t Needed(const std::string& Name, size_t Count, size_t Slack) {
    // Two addresses need 1 + 2 + 1 = 4 pointers.
    const size_t Pointers = 1 /* aliases end */ + Count + 1 /* addresses end */;
    return sizeof(HOSTENT) + Slack + Pointers * PointerSize + Count * 4 + Name.size() + 1;
}

// Writes through memcpy, so a caller's buffer of any alignment is filled without faults.
void PutPointer(char* At, const void* Value) {
    std::memcpy(At, &Value, PointerSize);
}
}  // namespace

size_t HostEntrySize(const std::string& Name, const std::vector<uint32_t>& Addresses) {
    // Reserves the largest padding possible, PointerSize - 1 bytes (7 when pointers are 8 bytes),
    // so any buffer of this size is enough.
    return Needed(Name, Addresses.size(), PointerSize - 1);
}

bool WriteHostEntry(char* Buf, size_t Len, const std::string& Name,
                    const std::vector<uint32_t>& Addresses) {
    const uintptr_t AfterRecord = reinterpret_cast<uintptr_t>(Buf) + sizeof(HOSTENT);
    // With 8-byte pointers, an end address of 3 mod 8 gives a padding of 5, and 0 mod 8 gives 0
    // because of the outer modulo.
    const size_t Slack = (PointerSize - AfterRecord % PointerSize) % PointerSize;
    // Returns false before writing anything when the buffer is missing or short.
    if (!Buf || Len < Needed(Name, Addresses.size(), Slack)) return false;

    char* Aliases = Buf + sizeof(HOSTENT) + Slack;
    char* AddrList = Aliases + PointerSize;
    char* Bytes = AddrList + (Addresses.size() + 1) * PointerSize;
    char* NameAt = Bytes + Addresses.size() * 4;

    PutPointer(Aliases, nullptr);
    for (size_t I = 0; I < Addresses.size(); ++I) {
        // Each address is copied in its stored byte order, and its list slot points at the copy.
        std::memcpy(Bytes + I * 4, &Addresses[I], 4);
        PutPointer(AddrList + I * PointerSize, Bytes + I * 4);
    }
    PutPointer(AddrList + Addresses.size() * PointerSize, nullptr);
    std::memcpy(NameAt, Name.c_str(), Name.size() + 1);

    HOSTENT Record{};
    Record.h_name = NameAt;
    Record.h_aliases = reinterpret_cast<char**>(Aliases);
    Record.h_addrtype = AF_INET;
    Record.h_length = 4;
    Record.h_addr_list = reinterpret_cast<char**>(AddrList);
    std::memcpy(Buf, &Record, sizeof Record);
    return true;
}
