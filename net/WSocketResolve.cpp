// Address, port and protocol texts, host resolution and the asynchronous name lookup, of IPv4 and
// IPv6 addresses at once (as RFC 8305 asks: both answers are waited for, then raced).
#include <cstring>

#include "core/Decimal.h"
#include "net/WSocket.h"
#include "net/WinsockLibrary.h"

namespace {
// Blanks and control characters off both ends.
std::string Trim(const std::string& S) {
    size_t First = 0, Last = S.size();
    while (First < Last && static_cast<unsigned char>(S[First]) <= ' ') ++First;
    while (Last > First && static_cast<unsigned char>(S[Last - 1]) <= ' ') --Last;
    return S.substr(First, Last - First);
}

bool IsNumeric(const std::string& S) {
    return !S.empty() && S[0] >= '0' && S[0] <= '9';
}

std::string DottedText(const void* NetworkAddress) {
    IN_ADDR In;
    std::memcpy(&In.S_addr, NetworkAddress, sizeof In.S_addr);
    return Winsock().inet_ntoa(In);
}

ESocketException UnknownHost(const std::string& Host) {
    return ESocketException(Format("SetAddr: Cannot convert host address '%s'", Host.c_str()));
}

// The IPv4 addresses of a host entry, the addresses of an address list, in their order.
std::vector<TSocketAddress> AddressesOf(const HOSTENT* Entry) {
    std::vector<TSocketAddress> Out;
    if (!Entry || Entry->h_length != sizeof(uint32_t) || !Entry->h_addr_list) return Out;
    for (char** Addr = Entry->h_addr_list; *Addr; ++Addr) {
        TSocketAddress A;
        if (ParseSocketAddress(DottedText(*Addr), 0, &A)) Out.push_back(A);
    }
    return Out;
}

std::vector<TSocketAddress> AddressesOf(const ADDRINFOA* List) {
    std::vector<TSocketAddress> Out;
    for (; List; List = List->ai_next) {
        const int Family = List->ai_family;
        const size_t Needed = Family == AF_INET6 ? sizeof(SOCKADDR_IN6) : sizeof(SOCKADDR_IN);
        if ((Family != AF_INET && Family != AF_INET6) || !List->ai_addr ||
            List->ai_addrlen < Needed)
            continue;
        TSocketAddress A;
        std::memcpy(&A.Record, List->ai_addr, Needed);
        A.Length = static_cast<int>(Needed);
        Out.push_back(A);
    }
    return Out;
}

// Hints that ask for the IPv6 addresses of a stream's peer.
ADDRINFOA Ipv6StreamHints() {
    ADDRINFOA Hints{};
    Hints.ai_family = AF_INET6;
    Hints.ai_socktype = SOCK_STREAM;
    return Hints;
}
}  // namespace

void TCustomWSocket::SetAddr(const std::string& Value) {
    if (FAddrAssigned && Value == FAddrStr) return;
    FAddrStr = Trim(Value);
    if (FAddrStr.empty()) {
        FAddrAssigned = false;
        return;
    }
    if (FState != wsClosed) return ReportError("Cannot change Addr if not closed");
    FAddrResolved = false;
    FCandidates.clear();
    FAddrAssigned = true;
}

void TCustomWSocket::SetAddrList(const TStringList& Addresses) {
    if (FState != wsClosed) return ReportError("Cannot change Addr if not closed");
    std::vector<TSocketAddress> Parsed;
    for (int I = 0; I < Addresses.Count(); ++I) {
        TSocketAddress A;
        if (!ParseSocketAddress(Trim(Addresses[I]), 0, &A))
            return ReportError("SetAddrList: '" + Addresses[I] + "' is not an address");
        Parsed.push_back(A);
    }
    if (Parsed.empty()) return ReportError("SetAddrList: no address");
    // A datagram socket or a listener resolves Addr alone, as ever.
    FAddrStr = Trim(Addresses[0]);
    FAddrAssigned = true;
    FAddrResolved = false;
    FCandidates = std::move(Parsed);
}

void TCustomWSocket::SetPort(const std::string& Value) {
    if (FPortAssigned && Value == FPortStr) return;
    FPortStr = Value;
    if (FState != wsClosed) return ReportError("Cannot change Port if not closed");
    const std::string Name = Trim(Value);
    if (Name.empty()) {
        FPortAssigned = false;
        return;
    }
    FPortAssigned = true;
    if (IsNumeric(Name)) {
        FSockAddr.sin_port = TWinsock::htons(static_cast<uint16_t>(ParseDecimal(Name)));
        FPortNum = TWinsock::ntohs(FSockAddr.sin_port);
        return;
    }
    StartWinsock();
    const SERVENT* Entry = nullptr;
    // Longer names cannot name a service; the library is not asked about them.
    if (Name.size() > MaxServiceNameLen || FProtoStr.size() > MaxServiceNameLen)
        Winsock().WSASetLastError(WSAENAMETOOLONG);
    else
        Entry =
            Winsock().getservbyname(Name.c_str(), FProtoStr.empty() ? nullptr : FProtoStr.c_str());
    if (!Entry) {
        FPortAssigned = false;
        return ReportSocketError("SetPort: Cannot convert port '" + Name + "'");
    }
    FSockAddr.sin_port = static_cast<uint16_t>(Entry->s_port);
    FPortNum = TWinsock::ntohs(FSockAddr.sin_port);
}

void TCustomWSocket::SetProto(const std::string& Value) {
    if (FProtoAssigned && Value == FProtoStr) return;
    FProtoStr = Value;
    if (FState != wsClosed) return ReportError("Cannot change Proto if not closed");
    const std::string Name = Trim(Value);
    if (Name.empty()) {
        FProtoAssigned = false;
        return;
    }
    // The text a failed protocol look-up of the old component left in Proto: callers that copy
    // Proto back after a failure rely on it changing nothing.
    if (Name == "not found") return;
    FProtoAssigned = true;
    if (IsNumeric(Name)) {
        FProtoNum = ParseDecimal(Name);
    } else {
        StartWinsock();
        const PROTOENT* Entry = nullptr;
        if (Name.size() > MaxServiceNameLen)
            Winsock().WSASetLastError(WSAENAMETOOLONG);
        else
            Entry = Winsock().getprotobyname(Name.c_str());
        if (!Entry) {
            FProtoAssigned = false;
            return ReportSocketError("SetProto: Cannot convert protocol '" + Name + "'");
        }
        FProtoNum = Entry->p_proto;
    }
    FSocketType = FProtoNum == IPPROTO_UDP ? SOCK_DGRAM : SOCK_STREAM;
}

uint32_t TCustomWSocket::ResolveHost(const std::string& Host) {
    const std::string Name = Trim(Host);
    StartWinsock();
    // No host has a name longer than the library's buffer: such a name is refused unresolved.
    if (Name.size() > MaxHostNameLen) throw UnknownHost(Host);
    uint32_t Address = Winsock().inet_addr(Name.c_str());
    if (Address == INADDR_NONE && Name != "255.255.255.255") {
        const HOSTENT* Entry = Winsock().gethostbyname(Name.c_str());
        if (!Entry || Entry->h_length != sizeof Address || !Entry->h_addr_list ||
            !Entry->h_addr_list[0])
            throw UnknownHost(Host);
        std::memcpy(&Address, Entry->h_addr_list[0], sizeof Address);
    }
    return Address;
}

// The addresses a stream to Host may connect to: Host itself when it is an address, else every
// address of the name, IPv4 ones through the 1.1 look-up as always, IPv6 ones beside them.
std::vector<TSocketAddress> TCustomWSocket::ResolveStreamHost(const std::string& Host) {
    const std::string Name = Trim(Host);
    StartWinsock();
    TSocketAddress Literal;
    if (ParseSocketAddress(Name, 0, &Literal)) return {Literal};
    if (Name.size() > MaxHostNameLen) throw UnknownHost(Host);
    std::vector<TSocketAddress> Found = AddressesOf(Winsock().gethostbyname(Name.c_str()));
    const ADDRINFOA Hints = Ipv6StreamHints();
    ADDRINFOA* List = nullptr;
    if (Winsock().getaddrinfo(Name.c_str(), nullptr, &Hints, &List) == 0) {
        const std::vector<TSocketAddress> Six = AddressesOf(List);
        Found.insert(Found.end(), Six.begin(), Six.end());
        Winsock().freeaddrinfo(List);
    }
    if (Found.empty()) throw UnknownHost(Host);
    return Found;
}

void TCustomWSocket::DnsLookup(const std::string& HostName) {
    if (HostName.empty() || HostName.size() > MaxHostNameLen) {
        ReportError("DNS lookup: invalid host name.");
        return DoDnsLookupDone(WSAEINVAL);
    }
    DropDnsLookups();  // a later cancel must not aim at a finished task
    FDnsResult.clear();
    FDnsResultList.Clear();
    const uint32_t Address = Winsock().inet_addr(HostName.c_str());
    if (Address != INADDR_NONE) {
        FDnsResult = DottedText(&Address);
        return DoDnsLookupDone(0);
    }
    TSocketAddress Literal;
    if (HostName.find(':') != std::string::npos && ParseSocketAddress(HostName, 0, &Literal)) {
        FDnsResult = AddressText(Literal);
        return DoDnsLookupDone(0);
    }
    FDns4Found.clear();
    FDns6Found.clear();
    FDns4Error = FDns6Error = 0;
    FDnsLookupHandle = Winsock().WSAAsyncGetHostByName(
        FWindowHandle, WM_SOCKET_DNS_DONE, HostName.c_str(), FDnsBuffer, sizeof FDnsBuffer);
    if (!FDnsLookupHandle)
        return ReportErrorFmt("%s: can't start DNS lookup, error #%d", HostName.c_str(),
                              Winsock().WSAGetLastError());
    const ADDRINFOA Hints = Ipv6StreamHints();
    FDns6LookupHandle =
        Winsock().WSAAsyncGetAddrInfo(FWindowHandle, WM_SOCKET_DNS6_DONE, HostName.c_str(), nullptr,
                                      &Hints, FDns6Buffer, sizeof FDns6Buffer);
    if (!FDns6LookupHandle) {
        const int Error = Winsock().WSAGetLastError();
        DropDnsLookups();
        ReportErrorFmt("%s: can't start DNS lookup, error #%d", HostName.c_str(), Error);
    }
}

void TCustomWSocket::HandleDnsLookupDone(const TMessage& Message) {
    if (!FDnsLookupHandle || reinterpret_cast<HANDLE>(Message.WParam) != FDnsLookupHandle) return;
    FDnsLookupHandle = nullptr;
    FDns4Error = WSAGETASYNCERROR(Message.LParam);
    if (FDns4Error == 0)
        for (const TSocketAddress& A : AddressesOf(reinterpret_cast<const HOSTENT*>(FDnsBuffer)))
            FDns4Found.push_back(AddressText(A));
    EndDnsLookupHalf();
}

void TCustomWSocket::HandleDns6LookupDone(const TMessage& Message) {
    if (!FDns6LookupHandle || reinterpret_cast<HANDLE>(Message.WParam) != FDns6LookupHandle) return;
    FDns6LookupHandle = nullptr;
    FDns6Error = WSAGETASYNCERROR(Message.LParam);
    if (FDns6Error == 0)
        for (const TSocketAddress& A : AddressesOf(reinterpret_cast<const ADDRINFOA*>(FDns6Buffer)))
            if (A.Family() == AF_INET6) FDns6Found.push_back(AddressText(A));
    EndDnsLookupHalf();
}

// Once both halves are in: the name is found when either family has an address. Its error is
// the IPv4 look-up's, as it always was, when neither has.
void TCustomWSocket::EndDnsLookupHalf() {
    if (FDnsLookupHandle || FDns6LookupHandle) return;
    for (const auto* Found : {&FDns4Found, &FDns6Found})
        for (const std::string& Text : *Found) FDnsResultList.Add(Text);
    int Error = 0;
    if (FDnsResultList.Count() > 0)
        FDnsResult = FDnsResultList[0];
    else
        Error = FDns4Error != 0 ? FDns4Error : WSANO_DATA;
    DoDnsLookupDone(static_cast<uint16_t>(Error));
}

void TCustomWSocket::DropDnsLookups() {
    for (HANDLE* Task : {&FDnsLookupHandle, &FDns6LookupHandle}) {
        if (*Task) Winsock().WSACancelAsyncRequest(*Task);
        *Task = nullptr;
    }
}

void TCustomWSocket::CancelDnsLookup() {
    if (!FDnsLookupHandle && !FDns6LookupHandle) return;
    // A task that has already finished has its result in our queue; forgetting the handle drops
    // that result just as well, so it is cancelled all the same.
    int Failure = 0;
    for (HANDLE* Task : {&FDnsLookupHandle, &FDns6LookupHandle}) {
        if (!*Task) continue;
        const int Result = Winsock().WSACancelAsyncRequest(*Task);
        *Task = nullptr;
        const int Err = Result != 0 ? Winsock().WSAGetLastError() : 0;
        if (Failure == 0 && Err != 0 && Err != WSAEINVAL && Err != WSAEALREADY) Failure = Err;
    }
    if (Failure != 0) {
        Winsock().WSASetLastError(Failure);
        return ReportSocketError("WSACancelAsyncRequest");
    }
    if (!Destroying()) DoDnsLookupDone(WSAEINTR);
}
