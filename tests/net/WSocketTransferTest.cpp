// The send queue, the write and read notifications, datagrams.
#include <gtest/gtest.h>

#include "SocketTestKit.h"
#include "support/FaultyWinsock.h"
#include "support/TestServer.h"

namespace {
// Lists each queued chunk's length as Peek reports it, in queue order, so a test can see how a
// send was cut up and what is left after draining; for example 4000 waiting bytes read back as
// {1514, 1514, 972}.
std::vector<int32_t> ChunkSizes(const TCustomWSocket& Socket) {
    std::vector<int32_t> Sizes;
    for (const auto& Chunk : Socket.BufList()) {
        int32_t Len;
        Chunk->Peek(Len);
        Sizes.push_back(Len);
    }
    return Sizes;
}

// What the library would post once the socket takes data again.
void PostWriteNotification(const TCustomWSocket& Socket) {
    // Sends the socket's window an FD_WRITE selection reply with error 0 and the socket handle as
    // wParam. The message loop then treats it like a real report that the socket is writable,
    // which makes the component try its queue again.
    PostMessageA(Socket.WindowHandle(), WM_SOCKET_NOTIFY, Socket.HSocket(),
                 WSAMAKESELECTREPLY(FD_WRITE, 0));
}

}  // namespace

// InSend marks the time spent inside a send call. SentInside counts any OnDataSent raised during
// that time, so it proves the event only ever comes later, from the message loop.
TEST(WSocketTransfer, DataSentFollowsSendThroughTheQueueNeverInsideIt) {
    TLoopbackListener Server;
    TWSocket Client;
    bool InSend = false;
    int SentInside = 0, SentAfter = 0;
    std::vector<int> Errors;
    Client.OnDataSent = [&](TObject*, uint16_t Error) {
        if (InSend) ++SentInside;
        ++SentAfter;
        Errors.push_back(Error);
    };
    ASSERT_TRUE(Server.ConnectClient(Client));
    PumpFor(20);
    // Clears any OnDataSent that the connection's first pumped notifications may have raised, so
    // the counts below begin with this test's own sends.
    SentAfter = 0;
    std::string Got;
    Server.Server.OnDataAvailable = [&](TObject*, uint16_t) { Got += ReceiveAll(Server.Server); };

    InSend = true;
    // Loopback takes the five bytes at once, so SendStr reports them all and the queue is already
    // empty when the call returns.
    EXPECT_EQ(Client.SendStr("hello"), 5);
    InSend = false;
    EXPECT_TRUE(Client.AllSent());
    ASSERT_TRUE(PumpUntil([&] { return SentAfter == 1 && Got == "hello"; }));

    // Nothing to send on a drained chunk: the event still comes, later.
    InSend = true;
    // A zero length with a null pointer counts as an empty send and returns 0. It still leads to
    // one later OnDataSent, unlike the null pointer with length 5 that a later test refuses.
    EXPECT_EQ(Client.Send(nullptr, 0), 0);
    InSend = false;
    ASSERT_TRUE(PumpUntil([&] { return SentAfter == 2; }));
    EXPECT_EQ(SentInside, 0);
    for (int E : Errors) EXPECT_EQ(E, 0);
}

// A failed send leaves the bytes queued, and only a later write notification drains them, raising
// one OnDataSent for the whole batch.
TEST(WSocketTransfer, QueueIsCutIntoChunksAndDrainsOnTheNextWriteNotification) {
    TLoopbackListener Server;
    TWSocket Client;
    ASSERT_TRUE(Server.ConnectClient(Client));
    std::string Got;
    Server.Server.OnDataAvailable = [&](TObject*, uint16_t) { Got += ReceiveAll(Server.Server); };
    int Sent = 0;
    Client.OnDataSent = [&](TObject*, uint16_t) { ++Sent; };
    PumpFor(20);
    Sent = 0;

    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);
    // Makes send report that the socket is full, so SendStr has to keep the bytes in its queue.
    Faulty.Fail(TWinsockCall::send, WSAEWOULDBLOCK);
    const std::string Data = Pattern(4000);
    EXPECT_EQ(Client.SendStr(Data), 4000);
    // 1514 + 1514 + 972 = 4000, so every byte is held across three chunks and none was written.
    EXPECT_EQ(ChunkSizes(Client), (std::vector<int32_t>{1514, 1514, 972}));
    EXPECT_FALSE(Client.AllSent());
    PumpFor(20);
    // No event comes while the queue is still waiting on the socket.
    EXPECT_EQ(Sent, 0);

    // Stands in for the library's report that the socket takes data again; the whole queue then
    // drains from this one notification.
    PostWriteNotification(Client);
    ASSERT_TRUE(PumpUntil([&] { return Got.size() == Data.size(); }));
    EXPECT_EQ(Got, Data);
    EXPECT_EQ(Sent, 1);
    EXPECT_TRUE(Client.AllSent());
    EXPECT_EQ(ChunkSizes(Client), std::vector<int32_t>{0});  // one drained chunk stays for reuse
}

// With no OnError handler the failure comes out as an exception naming error 10057. Once OnError
// is set, the same call returns -1 and calls the handler once instead, and the socket stays
// closed.
TEST(WSocketTransfer, SendOnAClosedSocket) {
    TWSocket Socket;
    EXPECT_EQ(Raised([&] { Socket.SendStr("x"); }),
              "Error 10057 in function Send\r\nSocket is not connected");
    int Errors = 0;
    Socket.OnError = [&](TObject*) { ++Errors; };
    EXPECT_EQ(Socket.SendStr("x"), -1);
    EXPECT_EQ(Errors, 1);
    EXPECT_EQ(Winsock().WSAGetLastError(), WSAENOTCONN);
    EXPECT_EQ(Socket.State(), wsClosed);
}

// A null pointer with a non-zero length is refused as error 10014 before anything is queued, and
// the connection is left as it was.
TEST(WSocketTransfer, SendWithoutDataIsRefused) {
    TLoopbackListener Server;
    TWSocket Client;
    ASSERT_TRUE(Server.ConnectClient(Client));
    EXPECT_EQ(Raised([&] { Client.Send(nullptr, 5); }),
              "Error 10014 in function Send\r\nBad address");
    EXPECT_EQ(Client.State(), wsConnected);
    EXPECT_TRUE(Client.AllSent());
}

TEST(WSocketTransfer, SendErrorClasses) {
    TLoopbackListener Server;
    TWSocket Client;
    ASSERT_TRUE(Server.ConnectClient(Client));
    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);

    // Anything unexpected is reported and the bytes stay queued.
    Faulty.Fail(TWinsockCall::send, WSAENOBUFS);
    // 10055 is WSAENOBUFS; the message names the internal TryToSend step.
    EXPECT_EQ(Raised([&] { Client.SendStr("abc"); }),
              "Error 10055 in function TryToSend failed\r\nNo buffer space available");
    // The three bytes stay in a single chunk, ready for a later attempt.
    EXPECT_EQ(ChunkSizes(Client), std::vector<int32_t>{3});
    EXPECT_EQ(Client.State(), wsConnected);

    // A reset connection closes quietly: the caller learns it from OnSessionClosed.
    std::vector<int> Closed;
    Client.OnSessionClosed = [&](TObject*, uint16_t Error) { Closed.push_back(Error); };
    Faulty.Fail(TWinsockCall::send, WSAECONNRESET);
    // SendStr still counts the three bytes as taken. The reset closes the connection inside the
    // call, and OnSessionClosed reports 0 rather than the reset code.
    EXPECT_EQ(Client.SendStr("def"), 3);
    EXPECT_EQ(Closed, std::vector<int>{0});
    EXPECT_EQ(Client.State(), wsClosed);
}

// A write notification whose retried send finds the connection gone closes the socket and does not
// raise OnDataSent for the bytes it could not send.
TEST(WSocketTransfer, NoDataSentAfterAFailedSendClosedTheConnection) {
    TLoopbackListener Server;
    TWSocket Client;
    int Sent = 0;
    Client.OnDataSent = [&](TObject*, uint16_t) { ++Sent; };
    ASSERT_TRUE(Server.ConnectClient(Client));
    PumpFor(20);
    Sent = 0;
    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);
    Faulty.Fail(TWinsockCall::send, WSAEWOULDBLOCK);
    Client.SendStr("abc");
    Faulty.Fail(TWinsockCall::send, WSAENOTCONN);
    // Dispatched directly rather than posted, so the notification is fully handled before the
    // checks that follow.
    const MSG Write{Client.WindowHandle(), WM_SOCKET_NOTIFY, Client.HSocket(),
                    WSAMAKESELECTREPLY(FD_WRITE, 0), 0};
    DispatchMessageA(&Write);
    EXPECT_EQ(Client.State(), wsClosed);
    EXPECT_EQ(Sent, 0);
}

TEST(WSocketTransfer, BytesQueuedAtCloseAreDroppedWithTheConnection) {
    TLoopbackListener First;
    TWSocket Client;
    ASSERT_TRUE(First.ConnectClient(Client));
    {
        TFaultyWinsock Faulty;
        TWinsockInstaller Install(Faulty);
        Faulty.Fail(TWinsockCall::send, WSAEWOULDBLOCK);
        Client.SendStr(Pattern(4000));
        ASSERT_FALSE(Client.AllSent());
        // Closed while 4000 bytes are still queued behind the would-block failure.
        Client.Close();
    }
    EXPECT_TRUE(Client.AllSent());
    // The closed connection's bytes are gone; only one empty chunk remains.
    EXPECT_EQ(ChunkSizes(Client), std::vector<int32_t>{0});

    // Reuses the same component on a new server. The server must receive "hello" and nothing else,
    // which shows that none of the dropped 4000 bytes were carried over to the new connection.
    TTestServer Next;
    Next.AddScript({"", {}, TTestServer::AwaitPeerClose});
    Client.OnSessionConnected = [&](TObject*, uint16_t) { Client.SendStr("hello"); };
    ConnectLoopback(Client, Next.PortText());
    ASSERT_TRUE(PumpUntil([&] { return Next.Received(0) == "hello"; }));
    Client.Close();
    ASSERT_TRUE(PumpUntil([&] { return Next.Finished(0); }));
    EXPECT_EQ(Next.Received(0), "hello");
}

// A handler that takes only 100 bytes per call is called again while bytes remain, so 250 bytes
// arrive as 100, 100 and 50.
TEST(WSocketTransfer, HandlerIsCalledWhileBytesRemainReadable) {
    TTestServer Peer;
    Peer.AddScript({"", {std::string(250, 'r')}, TTestServer::AwaitPeerClose});
    TWSocket Client;
    std::vector<int> Pieces;
    Client.OnDataAvailable = [&](TObject*, uint16_t) {
        char Buf[100];
        Pieces.push_back(Client.Receive(Buf, sizeof Buf));
    };
    ConnectLoopback(Client, Peer.PortText());
    ASSERT_TRUE(PumpUntil([&] { return Client.ReadCount() == 250; }));
    PumpFor(20);
    EXPECT_EQ(Pieces, (std::vector<int>{100, 100, 50}));
}

// Pieces that arrive apart, read with room to spare: each receive comes back short, ends its
// notification without asking the library for readable bytes, and the next piece still arrives
// through a notification of its own, never as an empty call of the handler. A full buffer does
// not ask either: the handler is offered the socket again, and a socket that the full receive
// had emptied answers that call with WSAEWOULDBLOCK, which ends the notification.
TEST(WSocketTransfer, ShortReceiveEndsTheNotificationWithoutAskingForMore) {
    TTestServer Peer;
    Peer.AddScript({"", {"one", "two", "three"}, TTestServer::AwaitPeerClose, 20, true});
    // No failure is set on it; here it only counts the Winsock calls the component makes.
    TFaultyWinsock Counting;
    TWinsockInstaller Install(Counting);
    TWSocket Client;
    std::vector<std::string> Pieces;
    Client.OnDataAvailable = [&](TObject*, uint16_t) {
        char Buf[100];
        const int N = Client.Receive(Buf, sizeof Buf);
        Pieces.push_back(N > 0 ? std::string(Buf, static_cast<size_t>(N)) : std::to_string(N));
    };
    ConnectLoopback(Client, Peer.PortText());
    // 11 is the total of "one", "two" and "three" (3 + 3 + 5).
    ASSERT_TRUE(PumpUntil([&] { return Client.ReadCount() == 11; }));
    PumpFor(20);
    EXPECT_EQ(Pieces, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(Counting.Calls(TWinsockCall::ioctlsocket), 0);

    TTestServer Full;
    Full.AddScript({"", {std::string(150, 'f')}, TTestServer::AwaitPeerClose});
    TWSocket Reader;
    std::vector<int> Sizes;
    Reader.OnDataAvailable = [&](TObject*, uint16_t) {
        char Buf[100];
        Sizes.push_back(Reader.Receive(Buf, sizeof Buf));
    };
    Counting.ResetCounts();
    ConnectLoopback(Reader, Full.PortText());
    ASSERT_TRUE(PumpUntil([&] { return Reader.ReadCount() == 150; }));
    PumpFor(20);
    // 150 bytes into a 100-byte buffer: the full first read leads to a second call, which gets the
    // 50 left over.
    EXPECT_EQ(Sizes, (std::vector<int>{100, 50}));
    EXPECT_EQ(Counting.Calls(TWinsockCall::ioctlsocket), 0);

    TTestServer Exact;
    Exact.AddScript({"", {std::string(100, 'e')}, TTestServer::AwaitPeerClose});
    TWSocket Filled;
    std::vector<std::string> Calls;
    Filled.OnDataAvailable = [&](TObject*, uint16_t) {
        char Buf[100];
        const int N = Filled.Receive(Buf, sizeof Buf);
        Calls.push_back(std::to_string(N) + (N < 0 ? " " + std::to_string(Filled.LastError()) : ""));
    };
    ConnectLoopback(Filled, Exact.PortText());
    ASSERT_TRUE(PumpUntil([&] { return Filled.ReadCount() == 100; }));
    PumpFor(20);
    // Exactly 100 bytes fill the buffer, so the handler is called once more and its receive fails
    // with WSAEWOULDBLOCK.
    EXPECT_EQ(Calls, (std::vector<std::string>{"100", "-1 " + std::to_string(WSAEWOULDBLOCK)}));
}

// A handler that never reads is called once for the data and not again, however long the pump
// runs.
TEST(WSocketTransfer, HandlerThatReadsNothingIsNotCalledForEver) {
    TTestServer Peer;
    Peer.AddScript({"", {std::string(250, 'r')}, TTestServer::AwaitPeerClose});
    TWSocket Client;
    int Calls = 0;
    Client.OnDataAvailable = [&](TObject*, uint16_t) { ++Calls; };
    ConnectLoopback(Client, Peer.PortText());
    ASSERT_TRUE(PumpUntil([&] { return Calls > 0; }));
    PumpFor(50);
    EXPECT_EQ(Calls, 1);
    // RcvdCount still reports all 250 bytes as unread, so the missing calls are not due to missing
    // data.
    EXPECT_EQ(Client.RcvdCount(), 250);

    // Reading later, from outside the handler, brings the next notification.
    char Buf[10];
    EXPECT_EQ(Client.Receive(Buf, sizeof Buf), 10);
    ASSERT_TRUE(PumpUntil([&] { return Calls == 2; }));
}

// An exception thrown by the handler is contained within the read notification. It neither reaches
// the pump nor closes the connection.
TEST(WSocketTransfer, HandlerExceptionsStayInsideTheNotification) {
    TTestServer Peer;
    Peer.AddScript({"", {"abc"}, TTestServer::AwaitPeerClose});
    TWSocket Client;
    int Calls = 0;
    Client.OnDataAvailable = [&](TObject*, uint16_t) {
        ++Calls;
        ReceiveAll(Client);
        throw std::runtime_error("handler failed");
    };
    ConnectLoopback(Client, Peer.PortText());
    // Reaching this check shows the handler's exception did not come out of the pump.
    EXPECT_TRUE(PumpUntil([&] { return Calls == 1; }));
    EXPECT_EQ(Client.State(), wsConnected);
}

// A UDP listener needs no peer. Listen goes from bound to listening and straight on to connected,
// raising OnSessionConnected once.
TEST(WSocketTransfer, DatagramsBothWays) {
    TStrings ListenerStates;  // outlives the listener, whose close it records
    TWSocket Listener;
    RecordStates(Listener, ListenerStates);
    int ListenerConnected = 0;
    Listener.OnSessionConnected = [&](TObject*, uint16_t) { ++ListenerConnected; };
    Listener.SetProto("udp");
    Listener.SetAddr("127.0.0.1");
    // Port "0" lets the system choose a port; GetLocalPort reads it back for the client.
    Listener.SetPort("0");
    ASSERT_EQ(Listener.Listen(), 0);
    EXPECT_EQ(ListenerStates, (TStrings{"closed>bound", "bound>listening", "listening>connected"}));
    EXPECT_EQ(ListenerConnected, 1);

    std::string ListenerGot;
    int FromPort = -1;
    Listener.OnDataAvailable = [&](TObject*, uint16_t) {
        char Buf[100];
        SOCKADDR_IN From{};
        int Len = sizeof From;
        const int N = Listener.ReceiveFrom(Buf, sizeof Buf, From, Len);
        if (N > 0) ListenerGot.assign(Buf, static_cast<size_t>(N));
        // The sender's port arrives in network byte order and is converted before it is compared
        // with LocalPortNum.
        FromPort = TWinsock::ntohs(From.sin_port);
    };

    TWSocket A;
    // The protocol can also be given by number; IP protocol 17 is UDP.
    A.SetProto("17");
    ConnectLoopback(A, Listener.GetLocalPort());
    ASSERT_EQ(A.State(), wsConnected);
    ASSERT_NE(A.LocalPortNum(), 0);
    EXPECT_EQ(A.SendStr("ping"), 4);
    ASSERT_TRUE(PumpUntil([&] { return ListenerGot == "ping"; }));
    // The listener sees the datagram as coming from A's own local port.
    EXPECT_EQ(FromPort, A.LocalPortNum());

    // A answers on the port it was given.
    std::string AGot;
    A.OnDataAvailable = [&](TObject*, uint16_t) { AGot += ReceiveAll(A); };
    TWSocket C;
    C.SetProto("udp");
    // C aims at A's local port, so A receives datagrams on the port it was given when it
    // connected.
    ConnectLoopback(C, std::to_string(A.LocalPortNum()));
    C.SendStr("pong");
    ASSERT_TRUE(PumpUntil([&] { return AGot == "pong"; }));
}

// Only normal and urgent are accepted; any other value raises an exception and leaves the previous
// flag in place.
TEST(WSocketTransfer, SendFlags) {
    TWSocket Socket;
    EXPECT_EQ(Socket.SendFlags(), wsSendNormal);
    Socket.SetSendFlags(wsSendUrgent);
    EXPECT_EQ(Socket.SendFlags(), wsSendUrgent);
    EXPECT_EQ(Raised([&] { Socket.SetSendFlags(static_cast<TSocketSendFlags>(2)); }),
              "Invalid SendFlags");
    EXPECT_EQ(Socket.SendFlags(), wsSendUrgent);
}

TEST(WSocketTransfer, UrgentBytesTravelOutOfBand) {
    TLoopbackListener Server;
    TWSocket Client;
    ASSERT_TRUE(Server.ConnectClient(Client));
    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);
    Client.SetSendFlags(wsSendUrgent);
    Client.SendStr("!");
    // The single byte goes out in exactly one send call.
    EXPECT_EQ(Faulty.Calls(TWinsockCall::send), 1);
    char Urgent = 0;
    // Polls an out-of-band read on the server side, since the urgent byte is fetched with MSG_OOB
    // and not through the normal read path.
    ASSERT_TRUE(PumpUntil(
        [&] { return Winsock().recv(Server.Server.HSocket(), &Urgent, 1, MSG_OOB) == 1; }));
    EXPECT_EQ(Urgent, '!');
}
