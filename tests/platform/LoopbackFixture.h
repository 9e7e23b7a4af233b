/*
 * Provides a fixture for socket tests that starts the library in SetUp and, in TearDown, closes
 * every socket still in Opened before cleaning up. Helpers open and track sockets, bind them to an
 * ephemeral loopback port, and build listeners and connected pairs. Sockets are selected for
 * notifications sent to the message log's window. WaitEvent pumps messages until the log holds the
 * wanted notification, so tests drive connects, accepts and reads asynchronously. Ports are passed
 * around in network order and never converted.
 */
#pragma once
// Real loopback sockets driven only through the socket-library interface, with a window that
// records their notifications.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Winsock.h"
#include "support/MessageLog.h"
#include "support/Pump.h"

constexpr UINT WM_NOTIFY_TEST = WM_USER + 1;
constexpr long ClientEvents = FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE;  // 0x3B
// An accepted socket never accepts, so it is selected for everything the client gets except
// FD_ACCEPT.
constexpr long AcceptedEvents = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;            // 0x33

inline SOCKADDR_IN LoopbackAddress(uint16_t PortNet) {
    SOCKADDR_IN A{};
    A.sin_family = AF_INET;
    // The port is stored as given, so callers pass it in network order, such as a value returned
    // by LocalPort.
    A.sin_port = PortNet;
    A.sin_addr.S_addr = Winsock().inet_addr("127.0.0.1");
    return A;
}

inline const SOCKADDR* AsAddr(const SOCKADDR_IN& A) {
    return reinterpret_cast<const SOCKADDR*>(&A);
}

struct LoopbackTest : testing::Test {
    TWinsock& W = Winsock();
    TMessageLog Log;
    std::vector<SOCKET> Opened;

    void SetUp() override {
        WSADATA Data;
        ASSERT_EQ(W.WSAStartup(MakeWord(1, 1), &Data), 0);
    }
    void TearDown() override {
        // Sockets that went through Close are no longer listed, so none is closed twice.
        for (SOCKET S : Opened) W.closesocket(S);
        W.WSACleanup();
    }

    SOCKET Open(int Type = SOCK_STREAM) {
        const SOCKET S = W.socket(AF_INET, Type, 0);
        EXPECT_NE(S, INVALID_SOCKET);
        Opened.push_back(S);
        return S;
    }
    void Close(SOCKET S) {
        EXPECT_EQ(W.closesocket(S), 0);
        // Dropping the socket from Opened keeps TearDown from closing a handle that is already
        // closed.
        std::erase(Opened, S);
    }
    uint16_t LocalPort(SOCKET S) {
        SOCKADDR_IN A{};
        int Len = sizeof A;
        EXPECT_EQ(W.getsockname(S, reinterpret_cast<SOCKADDR*>(&A), &Len), 0);
        return A.sin_port;
    }
    void BindLoopback(SOCKET S) {
        // Port 0 lets the library pick a free port, and LocalPort reads which one it chose.
        const SOCKADDR_IN A = LoopbackAddress(0);
        ASSERT_EQ(W.bind(S, AsAddr(A), sizeof A), 0);
    }
    // A listening stream socket selected for FD_ACCEPT; its port in network order.
    SOCKET Listener(uint16_t* PortNet) {
        const SOCKET S = Open();
        BindLoopback(S);
        EXPECT_EQ(W.listen(S, 5), 0);
        EXPECT_EQ(W.WSAAsyncSelect(S, Log.Wnd(), WM_NOTIFY_TEST, FD_ACCEPT), 0);
        *PortNet = LocalPort(S);
        return S;
    }
    // A port nothing listens on (in network order).
    uint16_t FreePort() {
        const SOCKET S = Open();
        BindLoopback(S);
        const uint16_t Port = LocalPort(S);
        // Nothing listens on the port once this socket is closed, though the library may hand the
        // port out again later.
        Close(S);
        return Port;
    }

    std::vector<MSG> Notes(SOCKET S) const { return Log.For(WM_NOTIFY_TEST, S); }
    int Count(SOCKET S, long Event) const {
        int N = 0;
        // WSAGETSELECTEVENT takes the event from the low word of lParam, and each match adds a
        // bool, 0 or 1.
        for (const MSG& M : Notes(S)) N += WSAGETSELECTEVENT(M.lParam) == Event;
        return N;
    }
    // Waits for the Nth notification of Event for S; its error, or -1 when none came.
    int WaitEvent(SOCKET S, long Event, int Nth = 1) {
        // Error stays -1 when PumpUntil gives up before the Nth matching note is logged.
        int Error = -1;
        PumpUntil([&] {
            int Seen = 0;
            // Only notes of Event are counted, so Nth is 1-based among those notes alone.
            for (const MSG& M : Notes(S))
                if (WSAGETSELECTEVENT(M.lParam) == Event && ++Seen == Nth) {
                    Error = WSAGETSELECTERROR(M.lParam);
                    return true;
                }
            return false;
        });
        return Error;
    }

    // A connected pair: Client selected as a connecting socket is, Server as an accepted one.
    void ConnectedPair(SOCKET* Client, SOCKET* Server) {
        uint16_t Port;
        const SOCKET L = Listener(&Port);
        *Client = Open();
        ASSERT_EQ(W.WSAAsyncSelect(*Client, Log.Wnd(), WM_NOTIFY_TEST, ClientEvents), 0);
        const SOCKADDR_IN A = LoopbackAddress(Port);
        // A nonblocking connect may finish at once, or report WSAEWOULDBLOCK and complete later;
        // any other error fails the test.
        if (W.connect(*Client, AsAddr(A), sizeof A) != 0) {
            ASSERT_EQ(W.WSAGetLastError(), WSAEWOULDBLOCK);
        }
        ASSERT_EQ(WaitEvent(L, FD_ACCEPT), 0);
        *Server = W.accept(L, nullptr, nullptr);
        ASSERT_NE(*Server, INVALID_SOCKET);
        // The accepted socket is tracked so TearDown closes it, and the listener also stays in
        // Opened.
        Opened.push_back(*Server);
        ASSERT_EQ(W.WSAAsyncSelect(*Server, Log.Wnd(), WM_NOTIFY_TEST, AcceptedEvents), 0);
        // Both ends have reported being writable before the pair is handed out, so a test may send
        // at once.
        ASSERT_EQ(WaitEvent(*Client, FD_WRITE), 0);
        ASSERT_EQ(WaitEvent(*Server, FD_WRITE), 0);
    }
};
