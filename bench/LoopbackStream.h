#pragma once
// The plain side of the socket benchmark, over POSIX sockets directly: a sender that streams a
// fixed number of bytes to one connection on 127.0.0.1, and the blocking receive loop that the
// component is measured against.
#include <cstdint>
#include <thread>

constexpr int64_t StreamBytes = 64 << 20;

// Listens at once; serves one connection by sending StreamBytes and closing.
class TStreamSender {
public:
    TStreamSender();
    ~TStreamSender();
    TStreamSender(const TStreamSender&) = delete;
    TStreamSender& operator=(const TStreamSender&) = delete;
    uint16_t Port() const { return FPort; }

private:
    void Serve();
    int FListener = -1;
    uint16_t FPort = 0;
    std::thread FThread;
};

// Seconds to connect to a fresh sender and receive its stream with blocking 8191-byte recv calls.
double BlockingReceive();
