#pragma once
// The server's end of one loopback connection for a fuzz target, run on the caller's thread
// between turns of its message loop. Plain POSIX calls, kept apart from the platform's Winsock
// names, which the same file could not include.
#include <cstdint>
#include <string>

class TLoopbackPeer {
public:
    // The port of the listening socket on 127.0.0.1, made at the first call and kept.
    static uint16_t ListenPort();

    TLoopbackPeer() = default;
    ~TLoopbackPeer();
    TLoopbackPeer(const TLoopbackPeer&) = delete;
    TLoopbackPeer& operator=(const TLoopbackPeer&) = delete;

    // Takes the connection that waits; false while none does.
    bool Accept();
    // Adds what has arrived to Received(); false when nothing new came or the client has gone.
    bool Read();
    const std::string& Received() const { return FReceived; }
    bool Gone() const { return FGone; }
    // Sends what the socket takes of Data without waiting (the client reads on this thread);
    // returns the count, or -1 when the connection is gone.
    int64_t Send(const char* Data, size_t Len);
    // An orderly close (our FIN), or an abortive one (RST).
    void Close();
    void Reset();
    // Sleeps until the connection (or the listener) has something, for at most Ms milliseconds.
    void Wait(int Ms) const;

private:
    int FFd = -1;
    bool FGone = false;
    std::string FReceived;
};
