#pragma once
// A TLS server on 127.0.0.1 (or ::1) that plays one script with each client that connects, in
// turn (one script: the first client only), on a thread of its own. OpenSSL runs over memory
// buffers and the peer moves the bytes itself, so a script can do what a well-behaved server never
// does: end without close_notify, stop inside a record, damage a record, put garbage between
// records, ask for renegotiation, or damage the client's request so that its own OpenSSL answers
// with a fatal alert.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/TestServer.h"

struct ssl_st;
struct ssl_ctx_st;

class TTlsPeer {
public:
    enum TAction : uint8_t {
        Send,          // Data as records
        SendCut,       // Data as records, of whose bytes only the first half go out
        SendDamaged,   // Data as records, the last byte of the last one changed
        SendRaw,       // Data on the connection, outside any record
        CloseNotify,   // close_notify
        Renegotiate,   // a HelloRequest (TLS 1.2), then read the client's answer
        Pause,         // wait Data microseconds, so that what follows arrives apart
        AwaitRequest,  // read the next request's header on the same connection
        NewTicket,     // a new session ticket (TLS 1.3), a record of the protocol's own
    };
    struct TStep {
        TAction Action;
        std::string Data;
    };
    struct TScript {
        std::vector<TStep> Steps;  // played once the request's header has arrived
        bool Tls12 = false;        // at most TLS 1.2 (the first script's says for all)
        bool DamageRequest = false;
        // After the steps: close the connection (without close_notify unless a step sent it),
        // or keep it open until the client closes it.
        bool KeepOpen = false;
    };

    TTlsPeer(const std::filesystem::path& Cert, const std::filesystem::path& Key, TScript Script,
             TLoopback Family = TLoopback::V4);
    // One script for each connection, in the order the client makes them.
    TTlsPeer(const std::filesystem::path& Cert, const std::filesystem::path& Key,
             std::vector<TScript> Scripts);
    ~TTlsPeer();
    TTlsPeer(const TTlsPeer&) = delete;
    TTlsPeer& operator=(const TTlsPeer&) = delete;

    uint16_t Port() const { return FPort; }
    // Connections accepted so far.
    int Connections() const { return FConnections; }
    // The plaintext the client sent, over every connection; what went wrong on the peer's side,
    // if anything did.
    std::string Request() const;
    std::string Failure() const;
    // The server name the client sent (SNI), empty when it sent none.
    std::string ServerName() const;
    bool Finished() const { return FFinished; }

private:
    void Start(TLoopback Family);
    void Run();
    void Play(int Fd, const TScript& Script);
    bool Handshake();
    bool ReadRequest();
    bool Step(const TStep& S);
    bool Write(const std::string& Data);
    bool Flush(bool Cut = false, bool Damage = false);
    bool SendAll(const std::string& Bytes);
    bool Feed();
    void Drain(int Ms);
    void Note(const std::string& What);

    std::filesystem::path FCert, FKey;
    std::vector<TScript> FScripts;
    bool FDamageRequest = false;  // the script being played damages the request's record
    int FListenFd = -1, FFd = -1;
    uint16_t FPort = 0;
    ssl_ctx_st* FCtx = nullptr;
    ssl_st* FSsl = nullptr;
    std::string FIn;  // received bytes not yet handed to OpenSSL: whole records go in one by one
    bool FDamageNext = false;
    size_t FRequestEnd = 0;  // where the last request's header ended in FRequest
    std::atomic<bool> FStop{false}, FFinished{false};
    std::atomic<int> FConnections{0};
    mutable std::mutex FLock;
    std::string FRequest, FFailure, FServerName;
    std::thread FThread;
};
