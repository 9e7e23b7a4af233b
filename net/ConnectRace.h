#pragma once
// The attempts to connect to the addresses of one host, raced as RFC 8305 (Happy Eyeballs) has it:
// IPv6 first and the families taking turns, the next attempt started AttemptDelayMs after the last
// one or as soon as one fails, the first connection made winning. A dead address of either family
// so costs at most AttemptDelayMs. This keeps the plan and the score; the socket component makes
// the sockets and the timer.
#include <string>
#include <vector>

#include "net/SocketAddress.h"
#include "platform/Winsock.h"

// An address a connection was tried to in vain ("[::1]:8080") and the socket library's error.
struct TConnectFailure {
    std::string Address;
    int Error = 0;
};

class TConnectRace {
public:
    static constexpr UINT AttemptDelayMs = 250;

    explicit TConnectRace(const std::vector<TSocketAddress>& Addresses);

    // The addresses in the order they are tried: IPv6 first, then the families in turn, each
    // family in the order given.
    static std::vector<TSocketAddress> Interleave(const std::vector<TSocketAddress>& Addresses);

    // The next address to try, or null once every one has been started.
    const TSocketAddress* Next();
    bool HasNext() const { return FNext < FOrder.size(); }
    // An attempt to the address Next gave is running on S.
    void Started(SOCKET S, const TSocketAddress& Address);
    bool Holds(SOCKET S) const;
    // The attempt to Address failed, on S (no longer held) or before it had a socket.
    void Failed(SOCKET S, int Error);
    void FailedToStart(const TSocketAddress& Address, int Error);
    // The sockets of the attempts still running.
    std::vector<SOCKET> Running() const;
    // Every address was tried and every attempt failed.
    bool Lost() const { return !HasNext() && FRunning.empty(); }
    const std::vector<TConnectFailure>& Failures() const { return FFailures; }

private:
    struct TAttempt {
        SOCKET Socket;
        std::string Address;
    };
    std::vector<TSocketAddress> FOrder;
    size_t FNext = 0;
    std::vector<TAttempt> FRunning;
    std::vector<TConnectFailure> FFailures;
};
