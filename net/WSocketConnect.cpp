// Connecting: to one IPv4 address as the 1.1 library always did, or, for a stream to an IPv6
// address or to several addresses, a race of attempts whose winner becomes the connection. While
// the race runs, FHSocket is the oldest attempt still running, so that Close and Abort end it as
// they end any connection attempt; the others are ended with the race.
#include <cstring>

#include "net/WSocket.h"
#include "net/WinsockLibrary.h"

namespace {
constexpr long ConnectEvents = FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE;
}  // namespace

void TCustomWSocket::Connect() {
    if (FHSocket != INVALID_SOCKET && FState != wsClosed)
        return ReportError("Connect: Socket already in use");
    if (!FPortAssigned) return ReportError("Connect: No Port Specified");
    if (!FAddrAssigned) return ReportError("Connect: No IP Address Specified");
    if (!FProtoAssigned) return ReportError("Connect: No Protocol Specified");
    FTlsFailure.clear();
    FConnectFailures.clear();
    if (FSocketType == SOCK_STREAM) {
        if (FCandidates.empty()) FCandidates = ResolveStreamHost(FAddrStr);
        FAddrResolved = true;
        if (FCandidates.size() > 1 || FCandidates.front().Family() == AF_INET6) return StartRace();
        std::memcpy(&FSockAddr.sin_addr,
                    &reinterpret_cast<const SOCKADDR_IN*>(FCandidates.front().Name())->sin_addr,
                    sizeof FSockAddr.sin_addr);
    } else if (!FAddrResolved) {
        FSockAddr.sin_addr.S_addr = ResolveHost(FAddrStr);
        FAddrResolved = true;
    }
    FHSocket = Winsock().socket(FAddrFamily, FSocketType, FProtoNum);
    if (FHSocket == INVALID_SOCKET) return ReportSocketError("Connect (socket)");
    ChangeState(wsOpened);
    if (FSocketType == SOCK_DGRAM) {
        BindLocalPort();
        if (FSockAddr.sin_addr.S_addr == INADDR_NONE &&
            !SetBoolOption(SO_BROADCAST, 1, "setsockopt(SO_BROADCAST)"))
            return;
    } else {
        ApplyLingerOption();
        if (!SetBoolOption(SO_KEEPALIVE, -1, "setsockopt(SO_KEEPALIVE)")) return;
        if (!SetBoolOption(SO_REUSEADDR, -1, "setsockopt(SO_REUSEADDR)")) return;
    }
    if (Winsock().WSAAsyncSelect(FHSocket, FWindowHandle, WM_SOCKET_NOTIFY, ConnectEvents) != 0)
        return ReportSocketError("WSAAsyncSelect");
    if (FSocketType == SOCK_DGRAM) {
        ChangeState(wsConnected);
        DoSessionConnected(0);
        return;
    }
    if (Winsock().connect(FHSocket, AsSockAddr(FSockAddr), sizeof FSockAddr) != 0) {
        const int Err = Winsock().WSAGetLastError();
        if (Err != WSAEWOULDBLOCK) {
            FLastError = Err;
            return ReportSocketError("Connect");
        }
    }
    ChangeState(wsConnecting);
}

// The states are a single connection's: opened, then connecting until the race is won or lost.
// Only when no attempt could even make a socket does Connect raise, as it does for one address.
void TCustomWSocket::StartRace() {
    std::vector<TSocketAddress> Addresses = FCandidates;
    for (TSocketAddress& A : Addresses) A.SetPort(FSockAddr.sin_port);
    FRace = std::make_unique<TConnectRace>(Addresses);
    StartNextAttempt();
    if (FRace->Lost() && FHSocket == INVALID_SOCKET) {
        const int Error = FRace->Failures().back().Error;
        EndRace();
        Winsock().WSASetLastError(Error);
        return ReportSocketError("Connect (socket)");
    }
    ChangeState(wsOpened);
    ChangeState(wsConnecting);
}

// The next attempt runs beside those still running; the one after it follows when the delay is
// over, or at once when an attempt fails.
void TCustomWSocket::StartNextAttempt() {
    const TSocketAddress* Address = FRace->Next();
    if (!Address) return;
    if (FRace->HasNext())
        SetTimer(FWindowHandle, SOCKET_RACE_TIMER, TConnectRace::AttemptDelayMs);
    else
        KillTimer(FWindowHandle, SOCKET_RACE_TIMER);
    int Error = 0;
    const SOCKET S = OpenAttempt(*Address, &Error);
    if (S == INVALID_SOCKET) {
        FRace->FailedToStart(*Address, Error);
        return AttemptEnded(INVALID_SOCKET, Error);
    }
    FRace->Started(S, *Address);
    if (FHSocket == INVALID_SOCKET) FHSocket = S;
    if (Error != 0) AttemptEnded(S, Error);
}

// The attempt's socket, with Error set when the attempt already failed (the socket then still
// needs closing), or INVALID_SOCKET when none could be made.
SOCKET TCustomWSocket::OpenAttempt(const TSocketAddress& Address, int* Error) {
    // IPv4 goes through the 1.1 call, as a connection to one address always has.
    const SOCKET S = Address.Family() == AF_INET6
                         ? Winsock().WSASocketA(AF_INET6, SOCK_STREAM, FProtoNum, nullptr, 0, 0)
                         : Winsock().socket(AF_INET, SOCK_STREAM, FProtoNum);
    if (S == INVALID_SOCKET || !SetStreamOptions(S) ||
        Winsock().WSAAsyncSelect(S, FWindowHandle, WM_SOCKET_NOTIFY, ConnectEvents) != 0 ||
        (Winsock().connect(S, Address.Name(), Address.Length) != 0 &&
         Winsock().WSAGetLastError() != WSAEWOULDBLOCK))
        *Error = Winsock().WSAGetLastError();
    return S;
}

// What every stream connection is given; false, with the library's error, when it refuses one.
bool TCustomWSocket::SetStreamOptions(SOCKET S) {
    const int32_t On = -1;
    const LINGER Linger{static_cast<uint16_t>(FLingerOnOff), static_cast<uint16_t>(FLingerTimeout)};
    const auto Set = [S](int OptName, const void* Value, int Len) {
        return Winsock().setsockopt(S, SOL_SOCKET, OptName, static_cast<const char*>(Value), Len) ==
               0;
    };
    return (FLingerOnOff == wsLingerNoSet || Set(SO_LINGER, &Linger, sizeof Linger)) &&
           Set(SO_KEEPALIVE, &On, sizeof On) && Set(SO_REUSEADDR, &On, sizeof On);
}

// An attempt failed (S is INVALID_SOCKET when it never had a socket). Its socket is closed and
// the next attempt starts at once; but the last hope's socket stays the connection's until the
// failure is reported, so that the end looks as a refused connection's always has.
void TCustomWSocket::AttemptEnded(SOCKET S, int Error) {
    if (S != INVALID_SOCKET) FRace->Failed(S, Error);
    FLastError = Error;
    if (FRace->Lost()) {
        if (S != INVALID_SOCKET) FHSocket = S;
        PostMessageA(FWindowHandle, WM_SOCKET_RACE_LOST, 0, 0);
        return;
    }
    if (S != INVALID_SOCKET) {
        Winsock().closesocket(S);
        if (FHSocket == S) {
            const std::vector<SOCKET> Running = FRace->Running();
            FHSocket = Running.empty() ? INVALID_SOCKET : Running.front();
        }
    }
    StartNextAttempt();
}

void TCustomWSocket::WinRace(SOCKET S) {
    FHSocket = S;
    EndRace();
}

// Reported as a single refused connection is: connected with the error, then closed.
void TCustomWSocket::RaceLost() {
    if (!FRace || !FRace->Lost() || FState != wsConnecting) return;
    const auto Error = static_cast<uint16_t>(FRace->Failures().back().Error);
    EndRace();
    ChangeState(wsConnected);
    DoSessionConnected(Error);
    if (FState != wsClosed) Close();
}

// Ends every attempt but the connection's own (FHSocket) and keeps the score.
void TCustomWSocket::EndRace() {
    if (!FRace) return;
    KillTimer(FWindowHandle, SOCKET_RACE_TIMER);
    for (const SOCKET S : FRace->Running())
        if (S != FHSocket) Winsock().closesocket(S);
    FConnectFailures = FRace->Failures();
    FRace.reset();
}
