/*
 * Keeps the plan and the score of a connection race. Next hands out the interleaved addresses one
 * at a time. Started records each running socket together with its address as text. Failed and
 * FailedToStart move attempts into the failure list, so Lost holds once nothing is left to start
 * and nothing is running.
 */
#include "net/ConnectRace.h"

#include <algorithm>

TConnectRace::TConnectRace(const std::vector<TSocketAddress>& Addresses)
    : FOrder(Interleave(Addresses)) {}

std::vector<TSocketAddress> TConnectRace::Interleave(const std::vector<TSocketAddress>& Addresses) {
    std::vector<TSocketAddress> Six, Four, Order;
    for (const TSocketAddress& A : Addresses) (A.Family() == AF_INET6 ? Six : Four).push_back(A);
    // Given IPv6 a1, a2, a3 and IPv4 b1, the order becomes a1, b1, a2, a3: the longer family runs
    // on alone once the other is used up.
    for (size_t I = 0; I < std::max(Six.size(), Four.size()); ++I) {
        if (I < Six.size()) Order.push_back(Six[I]);
        if (I < Four.size()) Order.push_back(Four[I]);
    }
    return Order;
}

const TSocketAddress* TConnectRace::Next() {
    return HasNext() ? &FOrder[FNext++] : nullptr;
}

void TConnectRace::Started(SOCKET S, const TSocketAddress& Address) {
    FRunning.push_back({S, EndpointText(Address)});
}

bool TConnectRace::Holds(SOCKET S) const {
    return std::any_of(FRunning.begin(), FRunning.end(),
                       [S](const TAttempt& A) { return A.Socket == S; });
}

void TConnectRace::Failed(SOCKET S, int Error) {
    const auto It = std::find_if(FRunning.begin(), FRunning.end(),
                                 [S](const TAttempt& A) { return A.Socket == S; });
    // A socket that is not held, such as one already reported, adds no failure, so a second report
    // of the same socket is harmless.
    if (It == FRunning.end()) return;
    FFailures.push_back({It->Address, Error});
    FRunning.erase(It);
}

void TConnectRace::FailedToStart(const TSocketAddress& Address, int Error) {
    FFailures.push_back({EndpointText(Address), Error});
}

std::vector<SOCKET> TConnectRace::Running() const {
    std::vector<SOCKET> Sockets;
    for (const TAttempt& A : FRunning) Sockets.push_back(A.Socket);
    return Sockets;
}
