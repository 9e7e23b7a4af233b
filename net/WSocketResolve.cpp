// Address, port and protocol texts, host resolution and the asynchronous name lookup.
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
    FAddrAssigned = true;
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
    const auto Unknown = [&Host] {
        return ESocketException(Format("SetAddr: Cannot convert host address '%s'", Host.c_str()));
    };
    // No host has a name longer than the library's buffer: such a name is refused unresolved.
    if (Name.size() > MaxHostNameLen) throw Unknown();
    uint32_t Address = Winsock().inet_addr(Name.c_str());
    if (Address == INADDR_NONE && Name != "255.255.255.255") {
        const HOSTENT* Entry = Winsock().gethostbyname(Name.c_str());
        if (!Entry || Entry->h_length != sizeof Address || !Entry->h_addr_list ||
            !Entry->h_addr_list[0])
            throw Unknown();
        std::memcpy(&Address, Entry->h_addr_list[0], sizeof Address);
    }
    return Address;
}

void TCustomWSocket::DnsLookup(const std::string& HostName) {
    if (HostName.empty() || HostName.size() > MaxHostNameLen) {
        ReportError("DNS lookup: invalid host name.");
        return DoDnsLookupDone(WSAEINVAL);
    }
    if (FDnsLookupHandle) {
        Winsock().WSACancelAsyncRequest(FDnsLookupHandle);
        FDnsLookupHandle = nullptr;  // a later cancel must not aim at a finished task
    }
    FDnsResult.clear();
    FDnsResultList.Clear();
    const uint32_t Address = Winsock().inet_addr(HostName.c_str());
    if (Address != INADDR_NONE) {
        FDnsResult = DottedText(&Address);
        return DoDnsLookupDone(0);
    }
    FDnsLookupHandle = Winsock().WSAAsyncGetHostByName(
        FWindowHandle, WM_SOCKET_DNS_DONE, HostName.c_str(), FDnsBuffer, sizeof FDnsBuffer);
    if (!FDnsLookupHandle)
        ReportErrorFmt("%s: can't start DNS lookup, error #%d", HostName.c_str(),
                       Winsock().WSAGetLastError());
}

void TCustomWSocket::HandleDnsLookupDone(const TMessage& Message) {
    if (!FDnsLookupHandle || reinterpret_cast<HANDLE>(Message.WParam) != FDnsLookupHandle) return;
    FDnsLookupHandle = nullptr;
    auto Error = static_cast<uint16_t>(WSAGETASYNCERROR(Message.LParam));
    if (Error == 0) {
        const auto* Entry = reinterpret_cast<const HOSTENT*>(FDnsBuffer);
        if (Entry->h_length == sizeof(uint32_t) && Entry->h_addr_list)
            for (char** Addr = Entry->h_addr_list; *Addr; ++Addr)
                FDnsResultList.Add(DottedText(*Addr));
        // A found name without an address gives nothing to connect to.
        if (FDnsResultList.Count() == 0)
            Error = WSANO_DATA;
        else
            FDnsResult = FDnsResultList[0];
    }
    DoDnsLookupDone(Error);
}

void TCustomWSocket::CancelDnsLookup() {
    if (!FDnsLookupHandle) return;
    const int Result = Winsock().WSACancelAsyncRequest(FDnsLookupHandle);
    FDnsLookupHandle = nullptr;
    // A task that has already finished has its result in our queue; forgetting the handle drops
    // that result just as well, so it is cancelled all the same.
    if (Result != 0) {
        const int Err = Winsock().WSAGetLastError();
        if (Err != WSAEINVAL && Err != WSAEALREADY)
            return ReportSocketError("WSACancelAsyncRequest");
    }
    if (!Destroying()) DoDnsLookupDone(WSAEINTR);
}
