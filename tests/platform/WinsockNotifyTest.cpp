/*
 * Tests the WSAAsyncSelect notifications that the fixture's W posts to Log's window for loopback
 * sockets, read back per socket through Notes, Count and WaitEvent. Real TCP and UDP sockets are
 * driven and each test checks which events arrive, in what order and with which error. FD_READ and
 * FD_WRITE are posted once and come again only after a recv, or after the send buffer fills and
 * drains. FD_CLOSE waits for the last unread byte, and a closed socket posts nothing more. Short
 * PumpFor pauses after waits give duplicate or late messages time to show before counts are
 * checked.
 */
#include <gtest/gtest.h>

#include <QSocketNotifier>
#include <string>

#include "platform/LoopbackFixture.h"
#include "support/EventWatch.h"

namespace {
// Keeps only the event code from each notification's lParam, in arrival order, so a sequence can
// be compared against a list.
std::vector<int> EventsOf(const std::vector<MSG>& Notes) {
    std::vector<int> Out;
    for (const MSG& M : Notes) Out.push_back(WSAGETSELECTEVENT(M.lParam));
    return Out;
}

// Reads at most Max bytes once; an error yields an empty string.
std::string Receive(TWinsock& W, SOCKET S, int Max) {
    std::string Buf(static_cast<size_t>(Max), '\0');
    const int N = W.recv(S, Buf.data(), Max, 0);
    return N < 0 ? std::string() : Buf.substr(0, static_cast<size_t>(N));
}
}  // namespace

TEST_F(LoopbackTest, ConnectNotifiesConnectThenWriteAndAcceptIsAnnounced) {
    uint16_t Port;
    const SOCKET L = Listener(&Port);
    const SOCKET C = Open();
    ASSERT_EQ(W.WSAAsyncSelect(C, Log.Wnd(), WM_NOTIFY_TEST, ClientEvents), 0);
    const SOCKADDR_IN A = LoopbackAddress(Port);
    // A non-blocking connect answers would-block and completes by notification.
    EXPECT_EQ(W.connect(C, AsAddr(A), sizeof A), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_TRUE(Notes(C).empty()) << "nothing is posted inside the call";

    // WaitEvent returns the error carried by the awaited notification, 0 on success; FD_CONNECT
    // must come first and report no error.
    EXPECT_EQ(WaitEvent(C, FD_WRITE), 0);
    EXPECT_EQ(EventsOf(Notes(C)), (std::vector<int>{FD_CONNECT, FD_WRITE}));
    EXPECT_EQ(WSAGETSELECTERROR(Notes(C)[0].lParam), 0);

    EXPECT_EQ(WaitEvent(L, FD_ACCEPT), 0);
    SOCKADDR_IN Peer{};
    int PeerLen = sizeof Peer;
    const SOCKET S = W.accept(L, reinterpret_cast<SOCKADDR*>(&Peer), &PeerLen);
    ASSERT_NE(S, INVALID_SOCKET);
    Opened.push_back(S);
    // 16 is sizeof(SOCKADDR_IN); the peer's port, compared in network order, is the client's own
    // local port.
    EXPECT_EQ(PeerLen, 16);
    EXPECT_EQ(Peer.sin_port, LocalPort(C));
    EXPECT_STREQ(W.inet_ntoa(Peer.sin_addr), "127.0.0.1");
    EXPECT_NE(S, C);
    EXPECT_NE(S, L);

    // Selecting a socket that is already connected announces room to write once.
    ASSERT_EQ(W.WSAAsyncSelect(S, Log.Wnd(), WM_NOTIFY_TEST, AcceptedEvents), 0);
    EXPECT_EQ(WaitEvent(S, FD_WRITE), 0);
    PumpFor(50);
    EXPECT_EQ(Count(S, FD_WRITE), 1);
    EXPECT_EQ(Count(C, FD_WRITE), 1);
    EXPECT_EQ(Count(C, FD_CONNECT), 1);
}

// A connection on this machine is made before connect returns: its notifications need no write
// watch, each switch of which would wake the event loop.
TEST_F(LoopbackTest, AConnectionMadeAtOnceIsAnnouncedWithoutAWriteWatch) {
    int WriteWatchFired = 0;
    // Counts socket-activation events on Qt write notifiers while the watch lives.
    const TEventWatch Watch([&](QObject* Watched, QEvent* E) {
        const auto* N = qobject_cast<QSocketNotifier*>(Watched);
        if (E->type() == QEvent::SockAct && N && N->type() == QSocketNotifier::Write)
            ++WriteWatchFired;
    });
    const SOCKET L = Open();
    BindLoopback(L);
    ASSERT_EQ(W.listen(L, 5), 0);  // not selected: the client's watches are the only ones
    const SOCKET C = Open();
    ASSERT_EQ(W.WSAAsyncSelect(C, Log.Wnd(), WM_NOTIFY_TEST, ClientEvents), 0);
    const SOCKADDR_IN A = LoopbackAddress(LocalPort(L));
    EXPECT_EQ(W.connect(C, AsAddr(A), sizeof A), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_EQ(WaitEvent(C, FD_WRITE), 0);
    EXPECT_EQ(EventsOf(Notes(C)), (std::vector<int>{FD_CONNECT, FD_WRITE}));
    EXPECT_EQ(WriteWatchFired, 0);
}

TEST_F(LoopbackTest, ReadIsAnnouncedOnceUntilRecvAndAgainWhileBytesRemain) {
    SOCKET C, S;
    ConnectedPair(&C, &S);
    ASSERT_EQ(W.send(C, "hello", 5, 0), 5);
    ASSERT_EQ(WaitEvent(S, FD_READ), 0);

    // More data without a recv posts nothing more.
    ASSERT_EQ(W.send(C, " world", 6, 0), 6);
    PumpFor(50);
    EXPECT_EQ(Count(S, FD_READ), 1);

    uint32_t Readable = 0;
    EXPECT_EQ(W.ioctlsocket(S, FIONREAD, &Readable), 0);
    EXPECT_EQ(Readable, 11u);

    // A partial read re-enables the notification: the reader hears of the rest.
    EXPECT_EQ(Receive(W, S, 3), "hel");
    // The third argument waits for the second FD_READ, posted because 8 bytes remained after
    // reading 3.
    EXPECT_EQ(WaitEvent(S, FD_READ, 2), 0);
    EXPECT_EQ(Receive(W, S, 100), "lo world");

    // Everything read: a recv re-enables, but there is nothing to announce.
    PumpFor(50);
    EXPECT_EQ(Count(S, FD_READ), 2);
    char Byte;
    // The queue is empty, so a recv would block; the connection is still open, so no FD_CLOSE was
    // posted.
    EXPECT_EQ(W.recv(S, &Byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_EQ(Count(S, FD_CLOSE), 0);
}

TEST_F(LoopbackTest, PeerCloseComesAfterTheLastUnreadByte) {
    SOCKET C, S;
    ConnectedPair(&C, &S);
    ASSERT_EQ(W.send(C, "0123456789", 10, 0), 10);
    // C closes with 10 bytes still unread at S, so the end of data must wait behind them.
    Close(C);
    ASSERT_EQ(WaitEvent(S, FD_READ), 0);
    PumpFor(50);
    EXPECT_EQ(Count(S, FD_CLOSE), 0) << "bytes are still unread";

    EXPECT_EQ(Receive(W, S, 4), "0123");
    // Reading 4 of 10 leaves 6, which brings a second FD_READ rather than the close.
    ASSERT_EQ(WaitEvent(S, FD_READ, 2), 0);
    EXPECT_EQ(Count(S, FD_CLOSE), 0);
    EXPECT_EQ(Receive(W, S, 100), "456789");

    EXPECT_EQ(WaitEvent(S, FD_CLOSE), 0);
    EXPECT_EQ(EventsOf(Notes(S)).back(), FD_CLOSE);
    char Byte;
    EXPECT_EQ(W.recv(S, &Byte, 1, 0), 0);  // orderly end of data
    EXPECT_EQ(W.recv(S, &Byte, 1, MSG_PEEK), 0) << "and so it stays";
    EXPECT_EQ(W.recv(S, &Byte, 1, 0), 0);
    // A null buffer fails with WSAEFAULT even at end of data.
    EXPECT_EQ(W.recv(S, nullptr, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEFAULT);
    PumpFor(50);
    EXPECT_EQ(Count(S, FD_CLOSE), 1) << "the close is announced once";
}

TEST_F(LoopbackTest, ResetByPeerClosesWithConnectionReset) {
    SOCKET C, S;
    ConnectedPair(&C, &S);
    // Linger on with a zero timeout makes the close abort the connection with a reset instead of
    // an orderly close.
    const LINGER Abortive{1, 0};
    ASSERT_EQ(W.setsockopt(C, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&Abortive),
                           sizeof Abortive),
              0);
    Close(C);
    // The reset error travels in FD_CLOSE itself, with no FD_READ before it, unlike an orderly
    // close.
    EXPECT_EQ(WaitEvent(S, FD_CLOSE), WSAECONNRESET);
    EXPECT_EQ(Count(S, FD_READ), 0);
    EXPECT_EQ(W.send(S, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAECONNRESET);
}

TEST_F(LoopbackTest, UrgentDataIsAnnouncedAndReadApart) {
    SOCKET C, S;
    ConnectedPair(&C, &S);
    ASSERT_EQ(W.WSAAsyncSelect(S, Log.Wnd(), WM_NOTIFY_TEST, AcceptedEvents | FD_OOB), 0);
    ASSERT_EQ(W.send(C, "ab", 2, 0), 2);
    ASSERT_EQ(W.send(C, "!", 1, MSG_OOB), 1);
    EXPECT_EQ(WaitEvent(S, FD_OOB), 0);
    char Byte = 0;
    // The urgent byte is read apart with MSG_OOB, and the ordinary read then gets only "ab",
    // without it.
    EXPECT_EQ(W.recv(S, &Byte, 1, MSG_OOB), 1);
    EXPECT_EQ(Byte, '!');
    EXPECT_EQ(Receive(W, S, 8), "ab");
}

TEST_F(LoopbackTest, RefusedConnectionEndsWithConnectErrorOnly) {
    const uint16_t Port = FreePort();
    const SOCKET C = Open();
    ASSERT_EQ(W.WSAAsyncSelect(C, Log.Wnd(), WM_NOTIFY_TEST, ClientEvents), 0);
    const SOCKADDR_IN A = LoopbackAddress(Port);
    // The connect is expected to be refused; it may fail at once or report would-block, and either
    // way the outcome must arrive as FD_CONNECT.
    if (W.connect(C, AsAddr(A), sizeof A) != 0) {
        EXPECT_EQ(W.WSAGetLastError(), WSAEWOULDBLOCK);
    }
    EXPECT_EQ(WaitEvent(C, FD_CONNECT), WSAECONNREFUSED);
    PumpFor(50);
    // A refused connect posts FD_CONNECT alone: no FD_WRITE and no FD_CLOSE follow.
    EXPECT_EQ(EventsOf(Notes(C)), std::vector<int>{FD_CONNECT});
}

TEST_F(LoopbackTest, BlockingConnectAnswersRefusedAtOnce) {
    const uint16_t Port = FreePort();
    // C is never selected, so it stays blocking and connect reports the refusal itself.
    const SOCKET C = Open();
    const SOCKADDR_IN A = LoopbackAddress(Port);
    EXPECT_EQ(W.connect(C, AsAddr(A), sizeof A), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAECONNREFUSED);
}

TEST_F(LoopbackTest, WriteIsAnnouncedAgainOnlyAfterTheBufferFilledAndDrained) {
    SOCKET C, S;
    ConnectedPair(&C, &S);
    std::string Chunk(65536, 'x');
    long Sent = 0;
    int Rc = 0;
    // Sends 64 KiB chunks until send would block, capped at 4096 tries; Sent totals what was
    // accepted.
    for (int I = 0; I < 4096 && (Rc = W.send(C, Chunk.data(), 65536, 0)) > 0; ++I) Sent += Rc;
    ASSERT_EQ(Rc, SOCKET_ERROR);
    ASSERT_EQ(W.WSAGetLastError(), WSAEWOULDBLOCK);
    PumpFor(20);
    EXPECT_EQ(Count(C, FD_WRITE), 1) << "no room has come back yet";

    long Received = 0;
    std::string Buf(65536, '\0');
    // Drains S until room returns to C and a second FD_WRITE comes; the next pump drains the rest
    // so every byte sent is counted.
    ASSERT_TRUE(PumpUntil([&] {
        for (int N; (N = W.recv(S, Buf.data(), 65536, 0)) > 0;) Received += N;
        return Count(C, FD_WRITE) == 2;
    }));
    PumpUntil([&] {
        for (int N; (N = W.recv(S, Buf.data(), 65536, 0)) > 0;) Received += N;
        return Received == Sent;
    });
    EXPECT_EQ(Received, Sent);
    EXPECT_EQ(Count(C, FD_WRITE), 2);
}

TEST_F(LoopbackTest, ClearedMaskStopsNotificationsAndANewSelectionSeesWaitingData) {
    SOCKET C, S;
    ConnectedPair(&C, &S);
    // Message 0 with mask 0 stops all notifications for S, so the bytes sent next are not
    // announced.
    ASSERT_EQ(W.WSAAsyncSelect(S, Log.Wnd(), 0, 0), 0);
    ASSERT_EQ(W.send(C, "abc", 3, 0), 3);
    PumpFor(50);
    EXPECT_EQ(Count(S, FD_READ), 0);
    // Still non-blocking after the mask is cleared.
    char Buf[8];
    EXPECT_EQ(W.recv(S, Buf, 0, MSG_PEEK), 0);

    // Selecting again with FD_READ announces the three bytes that arrived while notifications were
    // off.
    ASSERT_EQ(W.WSAAsyncSelect(S, Log.Wnd(), WM_NOTIFY_TEST, FD_READ | FD_CLOSE), 0);
    EXPECT_EQ(WaitEvent(S, FD_READ), 0);
    EXPECT_EQ(Receive(W, S, 8), "abc");
}

TEST_F(LoopbackTest, ClosedSocketPostsNothingMoreAndItsHandleIsDead) {
    SOCKET C, S;
    ConnectedPair(&C, &S);
    ASSERT_EQ(W.send(C, "abc", 3, 0), 3);
    // S closes with 3 bytes unread: it posts no FD_READ for them, and its handle then fails with
    // WSAENOTSOCK.
    Close(S);
    PumpFor(50);
    EXPECT_EQ(Count(S, FD_READ), 0);
    EXPECT_EQ(W.closesocket(S), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAENOTSOCK);
    char Byte;
    EXPECT_EQ(W.recv(S, &Byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAENOTSOCK);
    // Handles are never reused, so a late message for S can never be taken for a new socket.
    const SOCKET Next = Open();
    EXPECT_NE(Next, S);
    // Closing with bytes unread resets the connection, as on every TCP stack.
    EXPECT_EQ(WaitEvent(C, FD_CLOSE), WSAECONNRESET);
}

TEST_F(LoopbackTest, DatagramsTravelWithTheirSenderAndOversizeIsReported) {
    const SOCKET R = Open(SOCK_DGRAM);
    const SOCKET T = Open(SOCK_DGRAM);
    BindLoopback(R);
    BindLoopback(T);
    ASSERT_EQ(W.WSAAsyncSelect(R, Log.Wnd(), WM_NOTIFY_TEST, FD_READ | FD_WRITE), 0);
    EXPECT_EQ(WaitEvent(R, FD_WRITE), 0) << "a datagram socket may send at once";

    const SOCKADDR_IN To = LoopbackAddress(LocalPort(R));
    ASSERT_EQ(W.sendto(T, "ping", 4, 0, AsAddr(To), sizeof To), 4);
    ASSERT_EQ(WaitEvent(R, FD_READ), 0);
    char Buf[16];
    SOCKADDR_IN From{};
    int FromLen = sizeof From;
    ASSERT_EQ(W.recvfrom(R, Buf, sizeof Buf, 0, reinterpret_cast<SOCKADDR*>(&From), &FromLen), 4);
    EXPECT_EQ(std::string(Buf, 4), "ping");
    // Both sockets are bound to loopback, so the sender seen by recvfrom is T's local port on
    // 127.0.0.1.
    EXPECT_EQ(From.sin_port, LocalPort(T));
    EXPECT_EQ(From.sin_addr.S_addr, W.inet_addr("127.0.0.1"));

    ASSERT_EQ(W.sendto(T, "0123456789", 10, 0, AsAddr(To), sizeof To), 10);
    ASSERT_EQ(WaitEvent(R, FD_READ, 2), 0);
    // A 4-byte buffer for a 10-byte datagram fails with WSAEMSGSIZE yet still receives the first 4
    // bytes.
    EXPECT_EQ(W.recvfrom(R, Buf, 4, 0, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEMSGSIZE);
    EXPECT_EQ(std::string(Buf, 4), "0123");
}
