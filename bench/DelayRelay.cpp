/*
 * Relays loopback TCP connections to a target port on one background thread, holding each read
 * piece for a fixed delay before writing it on. Run polls the listener and each open reading side,
 * queues reads with their due times, and writes what has come due. A connection's end is queued
 * like data, so the shutdown also arrives late.
 */
#include "DelayRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <list>
#include <string>
#include <vector>

#include "support/TestServer.h"

namespace {

using TClock = std::chrono::steady_clock;

// One direction of a relayed connection: what was read, each piece with the time it is due.
struct TDirection {
    int From = -1, To = -1;
    std::deque<std::pair<TClock::time_point, std::string>> Due;  // an empty piece is the end
    bool Ended = false;   // the reading side ended
    bool Closed = false;  // the end was passed on
};

struct TPair {
    TDirection Up, Down;
    bool Done() const { return Up.Closed && Down.Closed; }
};

int ConnectTo(uint16_t Port) {
    const int Fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_port = htons(Port);
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (Fd >= 0 && connect(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0) {
        const int One = 1;
        // TCP_NODELAY keeps small pieces from being held back by Nagle's algorithm, which would
        // add latency beyond the set delay.
        setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &One, sizeof One);
        return Fd;
    }
    if (Fd >= 0) close(Fd);
    return -1;
}

// Reads what is there and queues it to be written after Delay.
void ReadInto(TDirection& D, std::chrono::milliseconds Delay) {
    char Buffer[65536];
    const ssize_t N = recv(D.From, Buffer, sizeof Buffer, 0);
    if (N > 0) {
        D.Due.emplace_back(TClock::now() + Delay, std::string(Buffer, size_t(N)));
        return;
    }
    // Both 0 (peer closed) and -1 (error) count as the end of this direction.
    D.Ended = true;
    D.Due.emplace_back(TClock::now() + Delay, std::string());
}

// Writes what is due; blocking writes are fine for the benchmark's small pages.
void WriteDue(TDirection& D) {
    while (!D.Due.empty() && D.Due.front().first <= TClock::now()) {
        const std::string Piece = std::move(D.Due.front().second);
        D.Due.pop_front();
        if (Piece.empty()) {
            // Only the write side is shut, so the other direction keeps flowing until it ends too.
            shutdown(D.To, SHUT_WR);
            D.Closed = true;
            return;
        }
        for (size_t Sent = 0; Sent < Piece.size();) {
            // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising
            // SIGPIPE. The error drops the rest of the queue.
            const ssize_t N = send(D.To, Piece.data() + Sent, Piece.size() - Sent, MSG_NOSIGNAL);
            if (N <= 0) {
                D.Closed = true;
                D.Due.clear();
                return;
            }
            Sent += size_t(N);
        }
    }
}

}  // namespace

TDelayRelay::TDelayRelay(uint16_t Target, std::chrono::milliseconds Delay)
    : FTarget(Target), FDelay(Delay) {
    FListenFd = ListenOnLoopback(TLoopback::V4, 64, &FPort);
    if (FListenFd < 0) return;
    // When listening failed no thread starts, and the destructor has nothing to join.
    FThread = std::thread([this] { Run(); });
}

TDelayRelay::~TDelayRelay() {
    FStop = true;
    if (FThread.joinable()) FThread.join();
    if (FListenFd >= 0) close(FListenFd);
}

void TDelayRelay::Run() {
    std::list<TPair> Pairs;
    while (!FStop) {
        std::vector<pollfd> Fds{{FListenFd, POLLIN, 0}};
        std::vector<TDirection*> Readers;
        // The poll wait is the earliest due time, capped at 50 ms so that FStop is seen soon after
        // it is set. A piece due in 12 ms makes poll wait 12.
        auto Next = TClock::now() + std::chrono::milliseconds(50);
        for (TPair& P : Pairs)
            for (TDirection* D : {&P.Up, &P.Down}) {
                // A direction whose end has been read is not polled again, since a hung-up socket
                // would report ready on every pass.
                if (!D->Ended) {
                    Fds.push_back({D->From, POLLIN, 0});
                    Readers.push_back(D);
                }
                if (!D->Due.empty()) Next = std::min(Next, D->Due.front().first);
            }
        const auto Wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            Next - TClock::now());
        poll(Fds.data(), Fds.size(), int(std::max<int64_t>(Wait.count(), 0)));
        if (Fds[0].revents & POLLIN) {
            const int Client = accept(FListenFd, nullptr, nullptr);
            const int Server = Client >= 0 ? ConnectTo(FTarget) : -1;
            if (Server >= 0) {
                const int One = 1;
                setsockopt(Client, IPPROTO_TCP, TCP_NODELAY, &One, sizeof One);
                TPair& P = Pairs.emplace_back();
                P.Up.From = P.Down.To = Client;
                P.Up.To = P.Down.From = Server;
            } else if (Client >= 0) {
                close(Client);
            }
        }
        for (size_t I = 1; I < Fds.size(); ++I)
            if (Fds[I].revents & (POLLIN | POLLHUP | POLLERR)) ReadInto(*Readers[I - 1], FDelay);
        for (auto P = Pairs.begin(); P != Pairs.end();) {
            WriteDue(P->Up);
            WriteDue(P->Down);
            if (!P->Done()) {
                ++P;
                continue;
            }
            // Up.From and Up.To are the client and server sockets that Down shares, so two closes
            // free the pair.
            close(P->Up.From);
            close(P->Up.To);
            P = Pairs.erase(P);
        }
    }
    for (TPair& P : Pairs) {
        close(P.Up.From);
        close(P.Up.To);
    }
}
