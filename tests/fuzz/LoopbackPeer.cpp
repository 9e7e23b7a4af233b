#include "LoopbackPeer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Binding to port zero lets the system pick a free port, which getsockname reads back; any failing
// step aborts the process.
int ListenFd(uint16_t& Port) {
    static int Fd = -1;
    static uint16_t Bound = 0;
    if (Fd < 0) {
        Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in Addr{};
        Addr.sin_family = AF_INET;
        Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Len = sizeof Addr;
        if (Fd < 0 || ::bind(Fd, reinterpret_cast<sockaddr*>(&Addr), Len) != 0 ||
            ::listen(Fd, 4) != 0 ||
            ::getsockname(Fd, reinterpret_cast<sockaddr*>(&Addr), &Len) != 0) {
            std::perror("fuzz peer: listen");
            std::abort();
        }
        Bound = ntohs(Addr.sin_port);
    }
    Port = Bound;
    return Fd;
}

int ListenFd() {
    uint16_t Port = 0;
    return ListenFd(Port);
}

}  // namespace

uint16_t TLoopbackPeer::ListenPort() {
    uint16_t Port = 0;
    ListenFd(Port);
    return Port;
}

TLoopbackPeer::~TLoopbackPeer() {
    if (FFd >= 0) ::close(FFd);
}

bool TLoopbackPeer::Accept() {
    FFd = ::accept4(ListenFd(), nullptr, nullptr, SOCK_NONBLOCK);
    return FFd >= 0;
}

bool TLoopbackPeer::Read() {
    char Buf[4096];
    const ssize_t N = ::recv(FFd, Buf, sizeof Buf, 0);
    // EAGAIN only means nothing has arrived yet; zero bytes or any other error marks the client
    // gone.
    if (N == 0 || (N < 0 && errno != EAGAIN)) FGone = true;
    if (N <= 0) return false;
    FReceived.append(Buf, static_cast<size_t>(N));
    return true;
}

int64_t TLoopbackPeer::Send(const char* Data, size_t Len) {
    const ssize_t N = ::send(FFd, Data, Len, MSG_NOSIGNAL);
    if (N < 0 && errno == EAGAIN) return 0;
    // The Len check keeps an empty send, which returns zero, from marking the connection gone.
    if (N <= 0 && Len > 0) FGone = true;
    return N < 0 ? -1 : N;
}

void TLoopbackPeer::Close() {
    ::shutdown(FFd, SHUT_WR);
}

void TLoopbackPeer::Reset() {
    // Linger on with a zero timeout makes close send RST instead of FIN.
    const linger Abort{1, 0};
    ::setsockopt(FFd, SOL_SOCKET, SO_LINGER, &Abort, sizeof Abort);
    ::close(FFd);
    FFd = -1;
}

void TLoopbackPeer::Wait(int Ms) const {
    pollfd P{FFd >= 0 ? FFd : ListenFd(), POLLIN, 0};
    ::poll(&P, 1, Ms);
}
