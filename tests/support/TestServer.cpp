#include "support/TestServer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {
constexpr int PollMs = 50;           // how often a waiting server looks at its stop flag
constexpr int ServeLimitMs = 30000;  // no connection is served longer than this
constexpr int DrainMs = 2000;        // how long a closing server waits for the peer's close

// The port stands at the same place in the addresses of both families.
uint16_t PortOf(int Fd, bool Peer) {
    sockaddr_storage S{};
    socklen_t Len = sizeof S;
    const int R = Peer ? ::getpeername(Fd, reinterpret_cast<sockaddr*>(&S), &Len)
                       : ::getsockname(Fd, reinterpret_cast<sockaddr*>(&S), &Len);
    if (R != 0 || (S.ss_family != AF_INET && S.ss_family != AF_INET6)) return 0;
    sockaddr_in A;
    std::memcpy(&A, &S, sizeof A);
    return ntohs(A.sin_port);
}

// The client's own descriptor, when the client lives in this process: the socket whose local
// port is the peer port of Fd, and whose peer port is Fd's own.
int FindClientFd(int Fd) {
    const uint16_t ClientPort = PortOf(Fd, true), ServerPort = PortOf(Fd, false);
    DIR* D = ::opendir("/proc/self/fd");
    if (!D) return -1;
    int Found = -1;
    while (dirent* E = ::readdir(D)) {
        const int Candidate = std::atoi(E->d_name);
        if (Candidate <= 2 || Candidate == Fd || Candidate == ::dirfd(D)) continue;
        if (PortOf(Candidate, false) == ClientPort && PortOf(Candidate, true) == ServerPort) {
            Found = Candidate;
            break;
        }
    }
    ::closedir(D);
    return Found;
}

// Waits until what was sent on Fd has reached the client (acknowledged) and the client has read
// all of it; bounded, in case the client stopped reading.
void AwaitClientRead(int Fd, int ClientFd) {
    using Clock = std::chrono::steady_clock;
    const auto Deadline = Clock::now() + std::chrono::milliseconds(DrainMs);
    bool Arrived = false;
    while (Clock::now() < Deadline) {
        int Unread = 0;
        if (::ioctl(ClientFd, FIONREAD, &Unread) != 0) return;
        tcp_info Info{};
        socklen_t Len = sizeof Info;
        if (::getsockopt(Fd, IPPROTO_TCP, TCP_INFO, &Info, &Len) == 0 && Info.tcpi_unacked == 0)
            Arrived = true;
        if (Unread > 0) Arrived = true;
        if (Arrived && Unread == 0) return;
        ::usleep(200);
    }
}

bool SendAll(int Fd, const std::string& Data) {
    size_t Done = 0;
    while (Done < Data.size()) {
        const ssize_t N = ::send(Fd, Data.data() + Done, Data.size() - Done, MSG_NOSIGNAL);
        if (N <= 0) return false;
        Done += static_cast<size_t>(N);
    }
    return true;
}
}  // namespace

int ListenOnLoopback(TLoopback Family, int Backlog, uint16_t* Port) {
    const bool Six = Family == TLoopback::V6;
    const int Fd = ::socket(Six ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (Fd < 0) return -1;
    sockaddr_storage S{};
    socklen_t Len;
    if (Six) {
        sockaddr_in6 A{};
        A.sin6_family = AF_INET6;
        A.sin6_addr = in6addr_loopback;
        std::memcpy(&S, &A, Len = sizeof A);
    } else {
        sockaddr_in A{};
        A.sin_family = AF_INET;
        A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::memcpy(&S, &A, Len = sizeof A);
    }
    if (::bind(Fd, reinterpret_cast<sockaddr*>(&S), Len) != 0 || ::listen(Fd, Backlog) != 0) {
        ::close(Fd);
        return -1;
    }
    *Port = PortOf(Fd, false);
    return Fd;
}

TTestServer::TTestServer(TLoopback Family) {
    FListenFd = ListenOnLoopback(Family, 8, &FPort);
    if (FListenFd < 0) throw std::runtime_error("test server: bind");
    FThread = std::thread([this] { Run(); });
}

TTestServer::~TTestServer() {
    FStop = true;
    FThread.join();
    ::close(FListenFd);
}

void TTestServer::AddScript(TScript Script) {
    std::lock_guard Lock(FLock);
    FScripts.push_back(std::move(Script));
}

int TTestServer::Connections() const {
    std::lock_guard Lock(FLock);
    return static_cast<int>(FConnections.size());
}

std::string TTestServer::Received(int Connection) const {
    std::lock_guard Lock(FLock);
    const auto I = static_cast<size_t>(Connection);
    return I < FConnections.size() ? FConnections[I].Received : std::string();
}

bool TTestServer::Finished(int Connection) const {
    std::lock_guard Lock(FLock);
    const auto I = static_cast<size_t>(Connection);
    return I < FConnections.size() && FConnections[I].Finished;
}

std::vector<std::string> TTestServer::SplitAt(const std::string& Text,
                                              const std::vector<size_t>& Offsets) {
    std::vector<std::string> Pieces;
    size_t From = 0;
    for (size_t Offset : Offsets) {
        if (Offset <= From || Offset >= Text.size()) continue;
        Pieces.push_back(Text.substr(From, Offset - From));
        From = Offset;
    }
    Pieces.push_back(Text.substr(From));
    return Pieces;
}

TTestServer::TScript TTestServer::NextScript() {
    std::lock_guard Lock(FLock);
    if (FScripts.empty()) return TScript{"", {}, AwaitPeerClose};
    const TScript& S = FScripts[std::min(FNextScript, FScripts.size() - 1)];
    ++FNextScript;
    return S;
}

void TTestServer::Run() {
    while (!FStop) {
        pollfd P{FListenFd, POLLIN, 0};
        if (::poll(&P, 1, PollMs) <= 0) continue;
        const int Fd = ::accept(FListenFd, nullptr, nullptr);
        if (Fd < 0) continue;
        // Each piece leaves at once, not held back until the client acknowledges the last.
        const int NoDelay = 1;
        ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &NoDelay, sizeof NoDelay);
        size_t Index;
        {
            std::lock_guard Lock(FLock);
            Index = FConnections.size();
            FConnections.emplace_back();
        }
        Serve(Fd, NextScript(), Index);
        std::lock_guard Lock(FLock);
        FConnections[Index].Finished = true;
    }
}

// Reads what is there, waiting up to TimeoutMs; false once the peer has closed or failed.
bool TTestServer::ReadSome(int Fd, size_t Index, int TimeoutMs) {
    pollfd P{Fd, POLLIN, 0};
    if (::poll(&P, 1, TimeoutMs) <= 0) return true;
    char Buf[4096];
    const ssize_t N = ::recv(Fd, Buf, sizeof Buf, 0);
    if (N <= 0) return false;
    std::lock_guard Lock(FLock);
    FConnections[Index].Received.append(Buf, static_cast<size_t>(N));
    return true;
}

bool TTestServer::Exchange(int Fd, const TScript& Script, size_t Index, size_t& From,
                           const std::function<bool()>& Live) {
    bool Open = true;
    size_t At = std::string::npos;
    while (Open && Live() && !Script.Until.empty() &&
           (At = Received(static_cast<int>(Index)).find(Script.Until, From)) == std::string::npos)
        Open = ReadSome(Fd, Index, PollMs);
    if (At != std::string::npos) From = At + Script.Until.size();
    const int ClientFd = Script.AwaitRead ? FindClientFd(Fd) : -1;
    for (size_t I = 0; Open && I < Script.Reply.size(); ++I) {
        if (I > 0 && ClientFd >= 0)
            AwaitClientRead(Fd, ClientFd);
        else if (I > 0)
            ::usleep(Script.PauseMs * 1000);
        Open = SendAll(Fd, Script.Reply[I]);
    }
    return Open;
}

void TTestServer::Serve(int Fd, TScript Script, size_t Index) {
    using Clock = std::chrono::steady_clock;
    auto Deadline = Clock::now() + std::chrono::milliseconds(ServeLimitMs);
    const std::function<bool()> Live = [&] { return !FStop && Clock::now() < Deadline; };
    size_t From = 0;
    bool Open = Exchange(Fd, Script, Index, From, Live);
    while (Open && Script.Ending == KeepOpen && Live()) {
        // The next script is taken once the next request begins to arrive: a connection the
        // client drops instead leaves it to the next connection.
        while (Open && Live() && Received(static_cast<int>(Index)).size() <= From)
            Open = ReadSome(Fd, Index, PollMs);
        if (!Open || !Live()) break;
        Script = NextScript();
        Open = Exchange(Fd, Script, Index, From, Live);
    }
    if (Script.Ending == ResetAfterReply) {
        const linger Abort{1, 0};
        ::setsockopt(Fd, SOL_SOCKET, SO_LINGER, &Abort, sizeof Abort);
    } else {
        // An orderly close sends our FIN first and keeps reading: closing with unread bytes
        // would reset the connection instead.
        if (Script.Ending == CloseAfterReply) {
            ::shutdown(Fd, SHUT_WR);
            Deadline = std::min(Deadline, Clock::now() + std::chrono::milliseconds(DrainMs));
        }
        while (Open && Live()) Open = ReadSome(Fd, Index, PollMs);
    }
    ::close(Fd);
}

uint16_t UnusedLoopbackPort(TLoopback Family) {
    uint16_t Port = 0;
    const int Fd = ListenOnLoopback(Family, 1, &Port);
    if (Fd >= 0) ::close(Fd);
    return Port;
}

bool LoopbackPortAnswers(uint16_t Port) {
    const int Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Addr{};
    Addr.sin_family = AF_INET;
    Addr.sin_port = htons(Port);
    Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool Answers = ::connect(Fd, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr) == 0;
    ::close(Fd);
    return Answers;
}
