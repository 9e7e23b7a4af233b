#pragma once
// A scriptable TCP server on 127.0.0.1 (or ::1) for network tests: plain POSIX sockets on a thread
// of its own, so it answers while the test turns the program's message loop. It serves one
// connection at a time. Each accepted connection plays the next script (the last one repeats;
// without any, it only records until the peer closes): it waits until what it received contains the
// script's Until text (at once when that is empty), sends the reply pieces as separate writes with
// a pause between them (or until the client has read each), then closes, resets or keeps reading
// until the peer closes. Everything each connection received is recorded.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Which loopback address a test server listens on.
enum class TLoopback : uint8_t { V4, V6 };  // 127.0.0.1, ::1

// A listening socket on the loopback address of Family, on a port the system picks (*Port);
// -1 when it cannot be made.
int ListenOnLoopback(TLoopback Family, int Backlog, uint16_t* Port);

class TTestServer {
public:
    enum TEnding : uint8_t {
        CloseAfterReply,  // orderly close (FIN) once the reply is out, then read to the peer's
                          // close
        ResetAfterReply,  // abortive close (RST) once the reply is out
        AwaitPeerClose,   // keep reading until the peer closes
        KeepOpen,         // the connection stays open and the next script serves it (a
                          // persistent connection) once more bytes arrive, its Until looked for
                          // after this one's
    };
    struct TScript {
        std::string Until;
        std::vector<std::string> Reply;
        TEnding Ending = CloseAfterReply;
        unsigned PauseMs = 20;  // between reply pieces, so that they arrive apart
        // Before the next piece, wait until a client in this process has read this one, so that
        // each piece reaches it as a read of its own whatever the load.
        bool AwaitRead = false;
    };

    explicit TTestServer(TLoopback Family = TLoopback::V4);
    ~TTestServer();
    TTestServer(const TTestServer&) = delete;
    TTestServer& operator=(const TTestServer&) = delete;

    uint16_t Port() const { return FPort; }
    std::string PortText() const { return std::to_string(FPort); }
    void AddScript(TScript Script);

    // Connections accepted so far, and what the given one (0 = first) has received.
    int Connections() const;
    std::string Received(int Connection) const;
    // True once the given connection has ended (closed by either side).
    bool Finished(int Connection) const;

    // Text cut at the given byte offsets, for replies split at chosen boundaries.
    static std::vector<std::string> SplitAt(const std::string& Text,
                                            const std::vector<size_t>& Offsets);

private:
    struct TConnection {
        std::string Received;
        bool Finished = false;
    };
    void Run();
    void Serve(int Fd, TScript Script, size_t Index);
    // Reads until Script.Until has arrived after From and sends the reply; false once the
    // connection has ended. From moves past what this exchange read.
    bool Exchange(int Fd, const TScript& Script, size_t Index, size_t& From,
                  const std::function<bool()>& Live);
    bool ReadSome(int Fd, size_t Index, int TimeoutMs);
    TScript NextScript();

    int FListenFd = -1;
    uint16_t FPort = 0;
    std::atomic<bool> FStop{false};
    mutable std::mutex FLock;
    std::vector<TScript> FScripts;
    size_t FNextScript = 0;
    std::vector<TConnection> FConnections;
    std::thread FThread;
};

// A port on 127.0.0.1 (or ::1) where nothing listens (the system picked it and it was let go
// again), for refused connections.
uint16_t UnusedLoopbackPort(TLoopback Family = TLoopback::V4);

// True when something accepts connections on 127.0.0.1 at Port.
bool LoopbackPortAnswers(uint16_t Port);
