#include "LoopbackStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {
sockaddr_in Loopback(uint16_t Port) {
    sockaddr_in Addr{};
    Addr.sin_family = AF_INET;
    Addr.sin_port = htons(Port);
    Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return Addr;
}
}  // namespace

TStreamSender::TStreamSender() {
    FListener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel pick a free port; getsockname below fills Addr with the one it chose.
    sockaddr_in Addr = Loopback(0);
    socklen_t Len = sizeof Addr;
    if (::bind(FListener, reinterpret_cast<sockaddr*>(&Addr), Len) != 0 ||
        ::listen(FListener, 1) != 0 ||
        ::getsockname(FListener, reinterpret_cast<sockaddr*>(&Addr), &Len) != 0)
        throw std::runtime_error("sender: cannot listen");
    FPort = ntohs(Addr.sin_port);
    FThread = std::thread([this] { Serve(); });
}

TStreamSender::~TStreamSender() {
    FThread.join();
    ::close(FListener);
}

void TStreamSender::Serve() {
    const int Fd = ::accept(FListener, nullptr, nullptr);
    if (Fd < 0) return;
    // One 64 KiB block of 'd' is sent over and over, so 64 MiB of StreamBytes takes 1024 full
    // sends.
    const std::vector<char> Block(1 << 16, 'd');
    for (int64_t Left = StreamBytes; Left > 0;) {
        // The last send is cut to what is left, so exactly StreamBytes go out.
        const auto Chunk = static_cast<size_t>(std::min<int64_t>(Left, Block.size()));
        const ssize_t N = ::send(Fd, Block.data(), Chunk, MSG_NOSIGNAL);
        // A failed or empty send ends the stream instead of retrying, and MSG_NOSIGNAL keeps a
        // closed receiver from raising SIGPIPE.
        if (N <= 0) break;
        Left -= N;
    }
    ::close(Fd);
}

double BlockingReceive() {
    TStreamSender Sender;
    // The clock starts before the socket is made, so connecting counts toward the time.
    const auto Start = std::chrono::steady_clock::now();
    const int Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in Addr = Loopback(Sender.Port());
    if (::connect(Fd, reinterpret_cast<const sockaddr*>(&Addr), sizeof Addr) != 0)
        throw std::runtime_error("blocking: cannot connect");
    int64_t Got = 0;
    char Buf[8191];
    for (ssize_t N; (N = ::recv(Fd, Buf, sizeof Buf, 0)) > 0;) Got += N;
    ::close(Fd);
    const std::chrono::duration<double> Took = std::chrono::steady_clock::now() - Start;
    // The time is taken first, but a short stream throws rather than return a figure for less
    // work.
    if (Got != StreamBytes) throw std::runtime_error("blocking: stream incomplete");
    return Took.count();
}
