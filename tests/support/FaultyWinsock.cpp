#include "support/FaultyWinsock.h"

namespace {
size_t Index(TWinsockCall Call) {
    return static_cast<size_t>(Call);
}
}  // namespace

TFaultyWinsock::TFaultyWinsock(TWinsock* Inner) : InnerImpl(Inner ? Inner : &Winsock()) {}

void TFaultyWinsock::Fail(TWinsockCall Call, int Error, int Times) {
    std::lock_guard Guard(Lock);
    Faults[Index(Call)] = TFault{Error, Times};
}

void TFaultyWinsock::Heal(TWinsockCall Call) {
    Fail(Call, 0, 0);
}

int TFaultyWinsock::Calls(TWinsockCall Call) const {
    std::lock_guard Guard(Lock);
    return Counts[Index(Call)];
}

void TFaultyWinsock::ResetCounts() {
    std::lock_guard Guard(Lock);
    Counts.fill(0);
}

int TFaultyWinsock::Take(TWinsockCall Call) {
    std::lock_guard Guard(Lock);
    ++Counts[Index(Call)];
    TFault& F = Faults[Index(Call)];
    if (F.Left == 0) return 0;
    if (F.Left > 0) --F.Left;
    return F.Error;
}

template <class R, class F>
R TFaultyWinsock::Forward(TWinsockCall Call, R FailValue, F&& ToInner) {
    if (const int Error = Take(Call)) {
        InnerImpl->WSASetLastError(Error);
        return FailValue;
    }
    return ToInner();
}

int TFaultyWinsock::WSAStartup(WORD VersionRequested, WSADATA* Data) {
    if (const int Error = Take(TWinsockCall::WSAStartup)) return Error;
    return InnerImpl->WSAStartup(VersionRequested, Data);
}

int TFaultyWinsock::WSACleanup() {
    return Forward(TWinsockCall::WSACleanup, SOCKET_ERROR, [&] { return InnerImpl->WSACleanup(); });
}

SOCKET TFaultyWinsock::socket(int Af, int Type, int Protocol) {
    return Forward(TWinsockCall::socket, INVALID_SOCKET,
                   [&] { return InnerImpl->socket(Af, Type, Protocol); });
}

int TFaultyWinsock::closesocket(SOCKET S) {
    return Forward(TWinsockCall::closesocket, SOCKET_ERROR,
                   [&] { return InnerImpl->closesocket(S); });
}

int TFaultyWinsock::bind(SOCKET S, const SOCKADDR* Name, int NameLen) {
    return Forward(TWinsockCall::bind, SOCKET_ERROR,
                   [&] { return InnerImpl->bind(S, Name, NameLen); });
}

int TFaultyWinsock::connect(SOCKET S, const SOCKADDR* Name, int NameLen) {
    return Forward(TWinsockCall::connect, SOCKET_ERROR,
                   [&] { return InnerImpl->connect(S, Name, NameLen); });
}

int TFaultyWinsock::listen(SOCKET S, int Backlog) {
    return Forward(TWinsockCall::listen, SOCKET_ERROR,
                   [&] { return InnerImpl->listen(S, Backlog); });
}

SOCKET TFaultyWinsock::accept(SOCKET S, SOCKADDR* Addr, int* AddrLen) {
    return Forward(TWinsockCall::accept, INVALID_SOCKET,
                   [&] { return InnerImpl->accept(S, Addr, AddrLen); });
}

int TFaultyWinsock::send(SOCKET S, const char* Buf, int Len, int Flags) {
    return Forward(TWinsockCall::send, SOCKET_ERROR,
                   [&] { return InnerImpl->send(S, Buf, Len, Flags); });
}

int TFaultyWinsock::sendto(SOCKET S, const char* Buf, int Len, int Flags, const SOCKADDR* To,
                           int ToLen) {
    return Forward(TWinsockCall::sendto, SOCKET_ERROR,
                   [&] { return InnerImpl->sendto(S, Buf, Len, Flags, To, ToLen); });
}

int TFaultyWinsock::recv(SOCKET S, char* Buf, int Len, int Flags) {
    return Forward(TWinsockCall::recv, SOCKET_ERROR,
                   [&] { return InnerImpl->recv(S, Buf, Len, Flags); });
}

int TFaultyWinsock::recvfrom(SOCKET S, char* Buf, int Len, int Flags, SOCKADDR* From,
                             int* FromLen) {
    return Forward(TWinsockCall::recvfrom, SOCKET_ERROR,
                   [&] { return InnerImpl->recvfrom(S, Buf, Len, Flags, From, FromLen); });
}

int TFaultyWinsock::shutdown(SOCKET S, int How) {
    return Forward(TWinsockCall::shutdown, SOCKET_ERROR,
                   [&] { return InnerImpl->shutdown(S, How); });
}

int TFaultyWinsock::setsockopt(SOCKET S, int Level, int OptName, const char* OptVal, int OptLen) {
    return Forward(TWinsockCall::setsockopt, SOCKET_ERROR,
                   [&] { return InnerImpl->setsockopt(S, Level, OptName, OptVal, OptLen); });
}

int TFaultyWinsock::getsockname(SOCKET S, SOCKADDR* Name, int* NameLen) {
    return Forward(TWinsockCall::getsockname, SOCKET_ERROR,
                   [&] { return InnerImpl->getsockname(S, Name, NameLen); });
}

int TFaultyWinsock::getpeername(SOCKET S, SOCKADDR* Name, int* NameLen) {
    return Forward(TWinsockCall::getpeername, SOCKET_ERROR,
                   [&] { return InnerImpl->getpeername(S, Name, NameLen); });
}

int TFaultyWinsock::ioctlsocket(SOCKET S, long Cmd, uint32_t* Arg) {
    return Forward(TWinsockCall::ioctlsocket, SOCKET_ERROR,
                   [&] { return InnerImpl->ioctlsocket(S, Cmd, Arg); });
}

uint32_t TFaultyWinsock::inet_addr(const char* Cp) {
    return Forward(TWinsockCall::inet_addr, INADDR_NONE, [&] { return InnerImpl->inet_addr(Cp); });
}

char* TFaultyWinsock::inet_ntoa(IN_ADDR In) {
    return Forward(TWinsockCall::inet_ntoa, static_cast<char*>(nullptr),
                   [&] { return InnerImpl->inet_ntoa(In); });
}

HOSTENT* TFaultyWinsock::gethostbyname(const char* Name) {
    return Forward(TWinsockCall::gethostbyname, static_cast<HOSTENT*>(nullptr),
                   [&] { return InnerImpl->gethostbyname(Name); });
}

SERVENT* TFaultyWinsock::getservbyname(const char* Name, const char* Proto) {
    return Forward(TWinsockCall::getservbyname, static_cast<SERVENT*>(nullptr),
                   [&] { return InnerImpl->getservbyname(Name, Proto); });
}

PROTOENT* TFaultyWinsock::getprotobyname(const char* Name) {
    return Forward(TWinsockCall::getprotobyname, static_cast<PROTOENT*>(nullptr),
                   [&] { return InnerImpl->getprotobyname(Name); });
}

int TFaultyWinsock::WSAAsyncSelect(SOCKET S, HWND Wnd, UINT Msg, long Event) {
    return Forward(TWinsockCall::WSAAsyncSelect, SOCKET_ERROR,
                   [&] { return InnerImpl->WSAAsyncSelect(S, Wnd, Msg, Event); });
}

HANDLE TFaultyWinsock::WSAAsyncGetHostByName(HWND Wnd, UINT Msg, const char* Name, char* Buf,
                                             int BufLen) {
    return Forward(TWinsockCall::WSAAsyncGetHostByName, static_cast<HANDLE>(nullptr),
                   [&] { return InnerImpl->WSAAsyncGetHostByName(Wnd, Msg, Name, Buf, BufLen); });
}

int TFaultyWinsock::WSACancelAsyncRequest(HANDLE AsyncTaskHandle) {
    return Forward(TWinsockCall::WSACancelAsyncRequest, SOCKET_ERROR,
                   [&] { return InnerImpl->WSACancelAsyncRequest(AsyncTaskHandle); });
}

int TFaultyWinsock::WSAGetLastError() {
    return InnerImpl->WSAGetLastError();
}

void TFaultyWinsock::WSASetLastError(int Error) {
    InnerImpl->WSASetLastError(Error);
}

SOCKET TFaultyWinsock::WSASocketA(int Af, int Type, int Protocol, void* ProtocolInfo,
                                  unsigned Group, DWORD Flags) {
    return Forward(TWinsockCall::WSASocketA, INVALID_SOCKET, [&] {
        return InnerImpl->WSASocketA(Af, Type, Protocol, ProtocolInfo, Group, Flags);
    });
}

int TFaultyWinsock::getaddrinfo(const char* NodeName, const char* ServiceName,
                                const ADDRINFOA* Hints, ADDRINFOA** Result) {
    if (const int Error = Take(TWinsockCall::getaddrinfo)) {
        if (Result) *Result = nullptr;
        InnerImpl->WSASetLastError(Error);
        return Error;
    }
    return InnerImpl->getaddrinfo(NodeName, ServiceName, Hints, Result);
}

void TFaultyWinsock::freeaddrinfo(ADDRINFOA* Info) {
    Take(TWinsockCall::freeaddrinfo);
    InnerImpl->freeaddrinfo(Info);
}

HANDLE TFaultyWinsock::WSAAsyncGetAddrInfo(HWND Wnd, UINT Msg, const char* NodeName,
                                           const char* ServiceName, const ADDRINFOA* Hints,
                                           char* Buf, int BufLen) {
    return Forward(TWinsockCall::WSAAsyncGetAddrInfo, static_cast<HANDLE>(nullptr), [&] {
        return InnerImpl->WSAAsyncGetAddrInfo(Wnd, Msg, NodeName, ServiceName, Hints, Buf, BufLen);
    });
}

int TFaultyWinsock::inet_pton(int Family, const char* Text, void* Address) {
    return Forward(TWinsockCall::inet_pton, -1,
                   [&] { return InnerImpl->inet_pton(Family, Text, Address); });
}

const char* TFaultyWinsock::inet_ntop(int Family, const void* Address, char* Dst, size_t Size) {
    return Forward(TWinsockCall::inet_ntop, static_cast<const char*>(nullptr),
                   [&] { return InnerImpl->inet_ntop(Family, Address, Dst, Size); });
}
