#pragma once
// The answer of getaddrinfo: found from its arguments, then laid out as an ADDRINFOA list inside
// one block of memory, the records at its start, each followed by its address, every pointer
// pointing into the same block. The blocking call allocates the block (freeaddrinfo deletes it
// whole), the asynchronous one writes it into the caller's buffer.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/PosixSockets.h"
#include "platform/Winsock.h"

struct TAddrInfoAnswer {
    struct TEntry {
        Posix::TEndpoint Address;
        int SockType = 0;
        int Protocol = 0;
    };
    std::vector<TEntry> Entries;
    std::string Canonical;  // empty unless AI_CANONNAME asked for it
};

// 0 or the Winsock error. Names go to the installed resolver (HostResolver.h); addresses in text
// form, IPv4 in the forms inet_addr takes, are taken as they are.
int LookUpAddrInfo(const char* Node, const char* Service, const ADDRINFOA* Hints,
                   TAddrInfoAnswer* Answer);

// The bytes WriteAddrInfo needs for Answer.
size_t AddrInfoSize(const TAddrInfoAnswer& Answer);

// False, writing nothing, when Len bytes at Buf are too few. The first record is written at Buf;
// callers that read the list in place give a buffer aligned for ADDRINFOA.
bool WriteAddrInfo(char* Buf, size_t Len, const TAddrInfoAnswer& Answer);
