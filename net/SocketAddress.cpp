/*
 * Fills and reads a TSocketAddress, whose storage record holds either a SOCKADDR_IN or a
 * SOCKADDR_IN6, with Length giving the size copied in. ParseSocketAddress tries a bracketed IPv6
 * text, then a bare IPv6 text, then an IPv4 text. The text forms read the address at the offset
 * for its family, and the port from the offset both families share.
 */
#include "net/SocketAddress.h"

#include <cstddef>
#include <cstring>

namespace {
bool ParseIpv6(const std::string& Text, uint16_t PortNet, TSocketAddress* Address) {
    SOCKADDR_IN6 In6{};
    if (Winsock().inet_pton(AF_INET6, Text.c_str(), &In6.sin6_addr) != 1) return false;
    In6.sin6_family = AF_INET6;
    In6.sin6_port = PortNet;
    *Address = TSocketAddress{};
    std::memcpy(&Address->Record, &In6, sizeof In6);
    Address->Length = sizeof In6;
    return true;
}
}  // namespace

uint16_t TSocketAddress::Port() const {
    uint16_t PortNet;
    std::memcpy(&PortNet, reinterpret_cast<const char*>(&Record) + offsetof(SOCKADDR_IN, sin_port),
                sizeof PortNet);
    return PortNet;
}

void TSocketAddress::SetPort(uint16_t PortNet) {
    // The port stands at the same place in both records.
    static_assert(offsetof(SOCKADDR_IN, sin_port) == offsetof(SOCKADDR_IN6, sin6_port));
    std::memcpy(reinterpret_cast<char*>(&Record) + offsetof(SOCKADDR_IN, sin_port), &PortNet,
                sizeof PortNet);
}

bool IsBracketedIpv6(const std::string& Host) {
    TSocketAddress Unused;
    return Host.size() > 2 && Host.front() == '[' && Host.back() == ']' &&
           ParseIpv6(Host.substr(1, Host.size() - 2), 0, &Unused);
}

bool ParseSocketAddress(const std::string& Text, uint16_t PortNet, TSocketAddress* Address) {
    if (IsBracketedIpv6(Text)) return ParseIpv6(Text.substr(1, Text.size() - 2), PortNet, Address);
    if (ParseIpv6(Text, PortNet, Address)) return true;
    const uint32_t V4 = Winsock().inet_addr(Text.c_str());
    // inet_addr returns INADDR_NONE both for bad text and for the broadcast address, so that one
    // text is let through.
    if (V4 == INADDR_NONE && Text != "255.255.255.255") return false;
    SOCKADDR_IN In{};
    In.sin_family = AF_INET;
    In.sin_port = PortNet;
    In.sin_addr.S_addr = V4;
    *Address = TSocketAddress{};
    std::memcpy(&Address->Record, &In, sizeof In);
    Address->Length = sizeof In;
    return true;
}

std::string AddressText(const TSocketAddress& Address) {
    char Text[INET6_ADDRSTRLEN];
    const char* Bytes = reinterpret_cast<const char*>(&Address.Record);
    const void* At = Address.Family() == AF_INET6 ? Bytes + offsetof(SOCKADDR_IN6, sin6_addr)
                                                  : Bytes + offsetof(SOCKADDR_IN, sin_addr);
    // If inet_ntop fails, the result is "?" rather than an empty text.
    return Winsock().inet_ntop(Address.Family(), At, Text, sizeof Text) ? Text : "?";
}

std::string EndpointText(const TSocketAddress& Address) {
    // Port() is in network order; ntohs turns it into the number written, e.g. 8080.
    const std::string Port = std::to_string(TWinsock::ntohs(Address.Port()));
    return Address.Family() == AF_INET6 ? "[" + AddressText(Address) + "]:" + Port
                                        : AddressText(Address) + ":" + Port;
}
