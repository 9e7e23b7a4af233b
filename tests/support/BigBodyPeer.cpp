#include "support/BigBodyPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

TBigBodyPeer::TBigBodyPeer(std::string Header, int64_t BodyBytes)
    : FHeader(std::move(Header)), FBodyBytes(BodyBytes) {
    FListen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Len = sizeof A;
    if (bind(FListen, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 || listen(FListen, 1) != 0 ||
        getsockname(FListen, reinterpret_cast<sockaddr*>(&A), &Len) != 0)
        return;
    FPort = ntohs(A.sin_port);
    FThread = std::thread([this] { Serve(); });
}

TBigBodyPeer::~TBigBodyPeer() {
    if (FThread.joinable()) {
        shutdown(FListen, SHUT_RDWR);  // a client that never came must not hold the join
        FThread.join();
    }
    close(FListen);
}

void TBigBodyPeer::Serve() {
    const int Fd = accept(FListen, nullptr, nullptr);
    if (Fd < 0) return;
    std::string Request;
    char In[1024];
    while (Request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t N = recv(Fd, In, sizeof In, 0);
        if (N <= 0) break;
        Request.append(In, static_cast<size_t>(N));
    }
    send(Fd, FHeader.data(), FHeader.size(), MSG_NOSIGNAL);
    const std::string Block(1 << 18, 'z');
    for (int64_t Left = FBodyBytes; Left > 0;) {
        const size_t Want = static_cast<size_t>(std::min<int64_t>(Left, Block.size()));
        const ssize_t N = send(Fd, Block.data(), Want, MSG_NOSIGNAL);
        if (N <= 0) break;
        Left -= N;
    }
    close(Fd);
}
