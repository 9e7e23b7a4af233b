/*
 * Converts between the program's endpoint type and the fixed-layout address records that Winsock
 * calls pass. ToAddressRecord zeroes the whole storage record, fills the record of the endpoint's
 * family and returns its length. FromAddressRecord checks a caller's record against the socket's
 * family before reading it. Port, flow info and scope id are copied as they are, with no byte
 * swapping either way.
 */
#include "platform/WinsockAddress.h"

#include <cstring>

int AddressLength(Posix::TFamily Family) {
    return Family == Posix::TFamily::V4 ? sizeof(SOCKADDR_IN) : sizeof(SOCKADDR_IN6);
}

int ToAddressRecord(const Posix::TEndpoint& E, SOCKADDR_STORAGE* Out) {
    *Out = SOCKADDR_STORAGE{};
    if (E.Family == Posix::TFamily::V4) {
        SOCKADDR_IN In{};
        In.sin_family = AF_INET;
        In.sin_port = E.Port;
        In.sin_addr.S_addr = E.V4Address();
        std::memcpy(Out, &In, sizeof In);
        return sizeof In;
    }
    SOCKADDR_IN6 In6{};
    In6.sin6_family = AF_INET6;
    In6.sin6_port = E.Port;
    In6.sin6_flowinfo = E.FlowInfo;
    std::memcpy(In6.sin6_addr.Byte, E.Address, 16);
    In6.sin6_scope_id = E.ScopeId;
    std::memcpy(Out, &In6, sizeof In6);
    return sizeof In6;
}

int FromAddressRecord(const SOCKADDR* Name, int NameLen, Posix::TFamily Family,
                      Posix::TEndpoint* E) {
    // The length is checked before anything is copied. For example, a 16-byte record offered for a
    // V6 socket, which needs 28, gets WSAEFAULT and never reaches the memcpy.
    if (!Name || NameLen < AddressLength(Family)) return WSAEFAULT;
    if (Family == Posix::TFamily::V4) {
        SOCKADDR_IN In;
        std::memcpy(&In, Name, sizeof In);
        if (In.sin_family != AF_INET) return WSAEAFNOSUPPORT;
        *E = Posix::TEndpoint::V4(In.sin_addr.S_addr, In.sin_port);
        return 0;
    }
    SOCKADDR_IN6 In6;
    std::memcpy(&In6, Name, sizeof In6);
    if (In6.sin6_family != AF_INET6) return WSAEAFNOSUPPORT;
    *E = Posix::TEndpoint{};
    E->Family = Posix::TFamily::V6;
    std::memcpy(E->Address, In6.sin6_addr.Byte, 16);
    E->Port = In6.sin6_port;
    E->FlowInfo = In6.sin6_flowinfo;
    E->ScopeId = In6.sin6_scope_id;
    return 0;
}
