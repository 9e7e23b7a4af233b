#pragma once
// A peer on 127.0.0.1 that answers one request with a header and then a body of any size, made
// as it is sent: large bodies without a file or a buffer of their size. Kept apart from the
// tests, since the system's socket headers clash with the socket library's names.
#include <cstdint>
#include <string>
#include <thread>

class TBigBodyPeer {
public:
    TBigBodyPeer(std::string Header, int64_t BodyBytes);
    ~TBigBodyPeer();
    TBigBodyPeer(const TBigBodyPeer&) = delete;
    TBigBodyPeer& operator=(const TBigBodyPeer&) = delete;

    // 0 when no port could be had.
    uint16_t Port() const { return FPort; }

private:
    void Serve();

    std::string FHeader;
    int64_t FBodyBytes;
    int FListen = -1;
    uint16_t FPort = 0;
    std::thread FThread;
};
