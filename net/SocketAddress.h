#pragma once
// An address of either family with its port, as a connection is made to it, and its text forms.
#include <cstdint>
#include <string>

#include "platform/Winsock.h"

struct TSocketAddress {
    SOCKADDR_STORAGE Record{};
    int Length = 0;

    int Family() const { return Record.ss_family; }
    const SOCKADDR* Name() const { return reinterpret_cast<const SOCKADDR*>(&Record); }
    // The port in network byte order; it stands at the same place in the records of both families.
    uint16_t Port() const;
    void SetPort(uint16_t PortNet);
};

// The address Text stands for, with the port PortNet: an IPv4 address in the forms inet_addr
// takes, or an IPv6 address, bare or in the brackets of a URL. False for anything else (a name).
bool ParseSocketAddress(const std::string& Text, uint16_t PortNet, TSocketAddress* Address);

// True for "[...]" around an IPv6 address, as a URL writes one.
bool IsBracketedIpv6(const std::string& Host);

// The address alone, as inet_ntop writes it ("::1", "127.0.0.1").
std::string AddressText(const TSocketAddress& Address);
// The address and its port, an IPv6 one in brackets ("[::1]:8080", "127.0.0.1:80").
std::string EndpointText(const TSocketAddress& Address);
