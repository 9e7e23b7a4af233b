/*
 * Turns a getaddrinfo request into a list of endpoints and then lays that list out as ADDRINFOA
 * records in a single buffer. LookUpAddrInfo checks the hints and works out the port from Service.
 * It then takes the addresses from the local defaults, from numeric text or from the resolver,
 * keeps those of the wanted family and stores each one with the port, socket type and protocol.
 * Callers next ask AddrInfoSize for the byte count and pass a buffer of at least that size to
 * WriteAddrInfo, which chains the records in place.
 */
#include "platform/AddrInfo.h"

#include <cstdlib>
#include <cstring>

#include "platform/HostResolver.h"
#include "platform/InetText.h"
#include "platform/NetDatabase.h"
#include "platform/WinsockAddress.h"
#include "platform/WinsockErrors.h"

namespace {
constexpr int KnownFlags = AI_PASSIVE | AI_CANONNAME | AI_NUMERICHOST;

constexpr size_t RoundUp(size_t N) {
    // Rounds N up to a multiple of ADDRINFOA's alignment; with an alignment of 8, 16 stays 16 and
    // 28 becomes 32.
    return (N + alignof(ADDRINFOA) - 1) / alignof(ADDRINFOA) * alignof(ADDRINFOA);
}

size_t AddressSize(const Posix::TEndpoint& E) {
    return static_cast<size_t>(AddressLength(E.Family));
}

// The port of Service for SockType in network order: none, decimal digits, or a service name.
int ServicePort(const char* Service, int SockType, uint16_t* Port) {
    *Port = 0;
    if (!Service || !*Service) return 0;
    // Digits only, since empty text has already returned; "80" gives htons(80), while "000080" is
    // refused by the length test even though its value is 80, and "65536" is refused by the value
    // test.
    if (std::strspn(Service, "0123456789") == std::strlen(Service)) {
        if (std::strlen(Service) > 5 || std::atoi(Service) > 65535) return WSATYPE_NOT_FOUND;
        *Port = TWinsock::htons(static_cast<uint16_t>(std::atoi(Service)));
        return 0;
    }
    // With socket type 0 no protocol name goes to the service lookup.
    const char* Proto = SockType == SOCK_STREAM ? "tcp" : SockType == SOCK_DGRAM ? "udp" : nullptr;
    const SERVENT* Entry = FindServiceEntry(Service, Proto);
    if (!Entry) return WSATYPE_NOT_FOUND;
    *Port = static_cast<uint16_t>(Entry->s_port);
    return 0;
}

bool Wanted(int Family, Posix::TFamily Of) {
    // AF_INET keeps only V4 endpoints and AF_INET6 keeps only non-V4 ones, because both sides of
    // the equality must agree.
    return Family == AF_UNSPEC || (Family == AF_INET) == (Of == Posix::TFamily::V4);
}

// An address in text form; false when Node is none.
bool NumericAddress(const char* Node, Posix::TEndpoint* E) {
    uint32_t V4;
    // IPv4 text is tried first; otherwise the endpoint is reset and marked V6 before the IPv6
    // parse fills its address.
    if (ParseInetAddress(Node, &V4)) {
        *E = Posix::TEndpoint::V4(V4, 0);
        return true;
    }
    *E = Posix::TEndpoint{};
    E->Family = Posix::TFamily::V6;
    return Posix::ParseAddress(Posix::TFamily::V6, Node, E->Address);
}

// No node: the wildcard address to bind to, or the loopback address to connect to; IPv6 first.
std::vector<Posix::TEndpoint> LocalAddresses(bool Passive) {
    Posix::TEndpoint V6;
    V6.Family = Posix::TFamily::V6;
    // Setting the last byte gives ::1 for connecting; passive callers keep the all-zero wildcard.
    if (!Passive) V6.Address[15] = 1;
    const uint8_t Loopback[4] = {127, 0, 0, 1};
    uint32_t V4 = 0;
    if (!Passive) std::memcpy(&V4, Loopback, 4);
    return {V6, Posix::TEndpoint::V4(V4, 0)};
}

int NodeAddresses(const char* Node, int Flags, int Family, std::vector<Posix::TEndpoint>* Out,
                  std::string* Canonical) {
    if (!Node) {
        *Out = LocalAddresses((Flags & AI_PASSIVE) != 0);
        return 0;
    }
    Posix::TEndpoint E;
    if (NumericAddress(Node, &E)) {
        *Out = {E};
        *Canonical = Node;
        return 0;
    }
    // Text that is not numeric never reaches the resolver when AI_NUMERICHOST is set, and empty
    // text never does either.
    if ((Flags & AI_NUMERICHOST) || !*Node) return WSAHOST_NOT_FOUND;
    const TWantFamily Want = Family == AF_INET    ? TWantFamily::V4
                             : Family == AF_INET6 ? TWantFamily::V6
                                                  : TWantFamily::Any;
    return WinsockErrorOfLookup(ResolveName(Node, Want, Out, Canonical));
}
}  // namespace

int LookUpAddrInfo(const char* Node, const char* Service, const ADDRINFOA* Hints,
                   TAddrInfoAnswer* Answer) {
    const ADDRINFOA None{};
    const ADDRINFOA& H = Hints ? *Hints : None;
    // Checks run in a fixed order: flags, then family, then socket type, so a request with several
    // faults reports the first.
    if (H.ai_flags & ~KnownFlags) return WSAEINVAL;
    if (H.ai_family != AF_UNSPEC && H.ai_family != AF_INET && H.ai_family != AF_INET6)
        return WSAEAFNOSUPPORT;
    if (H.ai_socktype != 0 && H.ai_socktype != SOCK_STREAM && H.ai_socktype != SOCK_DGRAM)
        return WSAESOCKTNOSUPPORT;
    // A service alone is allowed and gives the local addresses; a request with neither node nor
    // service is refused.
    if (!Node && (!Service || !*Service)) return WSAHOST_NOT_FOUND;
    uint16_t Port;
    if (const int Error = ServicePort(Service, H.ai_socktype, &Port)) return Error;
    std::vector<Posix::TEndpoint> Addresses;
    std::string Canonical;
    if (const int Error = NodeAddresses(Node, H.ai_flags, H.ai_family, &Addresses, &Canonical))
        return Error;
    *Answer = TAddrInfoAnswer{};
    // The protocol follows the socket type, and socket type 0 leaves it at 0.
    const int Protocol = H.ai_socktype == SOCK_STREAM  ? IPPROTO_TCP
                         : H.ai_socktype == SOCK_DGRAM ? IPPROTO_UDP
                                                       : 0;
    for (Posix::TEndpoint& E : Addresses) {
        if (!Wanted(H.ai_family, E.Family)) continue;
        E.Port = Port;
        Answer->Entries.push_back({E, H.ai_socktype, Protocol});
    }
    // Numeric text of the wrong family, for example an IPv4 address with an AF_INET6 hint, is
    // filtered away here and ends as host-not-found.
    if (Answer->Entries.empty()) return WSAHOST_NOT_FOUND;
    // When the resolver returned no canonical name, the node text is used instead.
    if (H.ai_flags & AI_CANONNAME) Answer->Canonical = Canonical.empty() ? Node : Canonical;
    return 0;
}

size_t AddrInfoSize(const TAddrInfoAnswer& Answer) {
    size_t Size = 0;
    for (const auto& Entry : Answer.Entries)
        Size += RoundUp(sizeof(ADDRINFOA)) + RoundUp(AddressSize(Entry.Address));
    return Size + (Answer.Canonical.empty() ? 0 : Answer.Canonical.size() + 1);
}

// Everything goes in through memcpy, so a caller's buffer of any alignment is filled without
// faults.
bool WriteAddrInfo(char* Buf, size_t Len, const TAddrInfoAnswer& Answer) {
    if (!Buf || Answer.Entries.empty() || Len < AddrInfoSize(Answer)) return false;
    char* At = Buf;
    // The canonical name is placed at the very end of the buffer, so any bytes of Len beyond
    // AddrInfoSize stay as a gap before it.
    char* Canonical = Answer.Canonical.empty() ? nullptr : Buf + Len - Answer.Canonical.size() - 1;
    for (size_t I = 0; I < Answer.Entries.size(); ++I) {
        const TAddrInfoAnswer::TEntry& Entry = Answer.Entries[I];
        const Posix::TEndpoint& E = Entry.Address;
        char* Address = At + RoundUp(sizeof(ADDRINFOA));
        char* Next = Address + RoundUp(AddressSize(E));
        SOCKADDR_STORAGE AddressRecord;
        // Only the record length's bytes are copied, but ai_addrlen reports AddressSize for the
        // family.
        const int RecordLen = ToAddressRecord(E, &AddressRecord);
        std::memcpy(Address, &AddressRecord, static_cast<size_t>(RecordLen));
        ADDRINFOA Record{};
        Record.ai_family = E.Family == Posix::TFamily::V4 ? AF_INET : AF_INET6;
        Record.ai_socktype = Entry.SockType;
        Record.ai_protocol = Entry.Protocol;
        Record.ai_addrlen = AddressSize(E);
        Record.ai_addr = reinterpret_cast<SOCKADDR*>(Address);
        // Only the first record carries the canonical name, and the others have null.
        Record.ai_canonname = I == 0 ? Canonical : nullptr;
        // The link points at where the next record will be written; the last one ends the chain
        // with null.
        Record.ai_next =
            I + 1 < Answer.Entries.size() ? reinterpret_cast<ADDRINFOA*>(Next) : nullptr;
        std::memcpy(At, &Record, sizeof Record);
        At = Next;
    }
    if (Canonical) std::memcpy(Canonical, Answer.Canonical.c_str(), Answer.Canonical.size() + 1);
    return true;
}
