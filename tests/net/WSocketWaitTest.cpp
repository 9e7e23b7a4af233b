// The operations that wait inside the call: ReadLine, Wait, Flush, AwaitClose.
#include <gtest/gtest.h>

#include "SocketTestKit.h"
#include "support/TestServer.h"

namespace {
// Gives each test a fresh fake wait control attached to the client. TearDown deletes it before the
// client member is destroyed, and the socket forgets a deleted wait control, as a test below
// shows.
struct WaitFixture : testing::Test {
    void SetUp() override {
        Wait = new TFakeWaitControl;
        Client.SetWaitCtrl(Wait);
    }
    void TearDown() override { delete Wait; }
    // Connects to a test server that plays Reply and then waits for our close.
    void ConnectTo(TTestServer& Peer, std::vector<std::string> Reply) {
        Peer.AddScript({"", std::move(Reply), TTestServer::AwaitPeerClose});
        ConnectLoopback(Client, Peer.PortText());
        // The fixture's connection blocks here through the wait control until the state is
        // connected, failing the test if that takes more than 5.
        ASSERT_TRUE(Client.Wait(5, wsConnected));
    }
    TFakeWaitControl* Wait = nullptr;
    TWSocket Client;
};
}  // namespace

TEST_F(WaitFixture, ReadLineGivesTheLineWithoutItsEnd) {
    TTestServer Peer;
    ConnectTo(Peer, {"abc\r\n", "def\n"});
    std::string Line = "untouched";
    // Both a CRLF ending and a bare LF ending are removed from the line.
    Client.ReadLine(5, Line);
    EXPECT_EQ(Line, "abc");
    Client.ReadLine(5, Line);
    EXPECT_EQ(Line, "def");
    // The caption shows the timeout that was passed in, and the control is hidden again once
    // ReadLine returns.
    EXPECT_EQ(Wait->Caption(), "5");
    EXPECT_FALSE(Wait->Visible());
    // 9 = "abc\r\n" (5) + "def\n" (4); the line ends are counted as read.
    EXPECT_EQ(Client.ReadCount(), 9);
}

// A 300-byte line is handed out as its first 254 bytes, with one OnLineTooLong. The next ReadLine
// returns the other 46 bytes without raising the event again.
TEST_F(WaitFixture, OverlongLineIsCutAt254AndContinues) {
    TTestServer Peer;
    const std::string Long = Pattern(300);
    ConnectTo(Peer, {Long + "\r\n"});
    int TooLong = 0;
    Client.OnLineTooLong = [&](TObject*) { ++TooLong; };
    std::string Line;
    Client.ReadLine(5, Line);
    EXPECT_EQ(Line, Long.substr(0, 254));
    EXPECT_EQ(TooLong, 1);
    Client.ReadLine(5, Line);
    EXPECT_EQ(Line, Long.substr(254));
    EXPECT_EQ(TooLong, 1);
}

TEST_F(WaitFixture, LineFinishedAfterATimeOutIsHandedOutWhole) {
    TLoopbackListener Server;
    ASSERT_TRUE(Server.ConnectClient(Client));
    Server.Server.SendStr("par");
    ASSERT_TRUE(PumpUntil([&] { return Client.RcvdCount() == 3; }));
    std::string Line;
    Client.ReadLine(0, Line);  // times out at once with what is there
    EXPECT_EQ(Line, "par");
    // The rest arrives while no ReadLine runs: the read notification finishes the line.
    Server.Server.SendStr("tial\nnext\n");
    // 8 = "par" + "tial\n": the notification reads only up to the line's end, leaving "next\n"
    // unread for the last ReadLine.
    ASSERT_TRUE(PumpUntil([&] { return Client.ReadCount() == 8; }));
    Client.ReadLine(5, Line);
    EXPECT_EQ(Line, "partial");
    Client.ReadLine(5, Line);
    EXPECT_EQ(Line, "next");
}

TEST_F(WaitFixture, WaitForAConnectionThatSucceedsAndOneThatFails) {
    TTestServer Peer;
    ConnectLoopback(Client, Peer.PortText());
    EXPECT_TRUE(Client.Wait(5, wsConnected));
    // The wait control is stopped once, when the connection succeeds.
    EXPECT_EQ(Wait->Stops, 1);
    EXPECT_TRUE(Client.Wait(5, wsConnected));  // already there
    Client.Close();

    // Nothing listens on this port, so the connection is refused. Wait returns false, the socket
    // ends up closed and the wait control ends up hidden.
    ConnectLoopback(Client, std::to_string(UnusedLoopbackPort()));
    EXPECT_FALSE(Client.Wait(5, wsConnected));
    EXPECT_EQ(Client.State(), wsClosed);
    EXPECT_FALSE(Wait->Visible());
}

// With MultiThreaded set, Wait and Flush pump the message queue themselves and never start the
// wait control.
TEST_F(WaitFixture, MultiThreadedWaitsPumpTheQueueInstead) {
    TTestServer Peer;
    Client.SetMultiThreaded(true);
    ConnectLoopback(Client, Peer.PortText());
    EXPECT_TRUE(Client.Wait(5, wsConnected));
    EXPECT_EQ(Wait->Starts, 0);
    Client.SendStr("x");
    Client.Flush();
    EXPECT_TRUE(Client.AllSent());
    EXPECT_EQ(Wait->Starts, 0);
}

TEST_F(WaitFixture, MultiThreadedReadLine) {
    TTestServer Peer;
    Client.SetMultiThreaded(true);
    ConnectTo(Peer, {"one\r\n"});
    std::string Line;
    Client.ReadLine(5, Line);
    EXPECT_EQ(Line, "one");
    // A zero deadline with no further data returns an empty line.
    Client.ReadLine(0, Line);  // nothing more comes: the deadline ends it
    EXPECT_EQ(Line, "");
    EXPECT_EQ(Wait->Starts, 0);
}

// Without a wait control, ReadLine and Flush raise an exception before doing anything, so Line
// keeps its value. Wait raises an error in the 11004 form instead.
TEST(WSocketWait, MissingWaitControl) {
    TWSocket Socket;
    std::string Line = "untouched";
    EXPECT_EQ(Raised([&] { Socket.ReadLine(1, Line); }), "No wait object assigned");
    EXPECT_EQ(Line, "untouched");
    EXPECT_EQ(Raised([&] { Socket.Flush(); }), "No wait object assigned");
    EXPECT_EQ(Raised([&] { Socket.Wait(1, wsConnected); }),
              "Error 11004 in function TWSocket.Wait\r\nNo Data");
}

TEST(WSocketWait, WaitControlIsForgottenWhenDestroyed) {
    TWSocket Socket;
    auto* Wait = new TFakeWaitControl;
    Socket.SetWaitCtrl(Wait);
    EXPECT_EQ(Socket.WaitCtrl(), Wait);
    // Deleting the wait control clears the socket's pointer to it.
    delete Wait;
    EXPECT_EQ(Socket.WaitCtrl(), nullptr);
}

TEST_F(WaitFixture, FlushSendsEverythingBeforeItReturns) {
    TTestServer Peer;
    // Flush hands everything to the system; only an orderly close then lets it all arrive (the
    // default linger, on with 0 seconds, resets the connection and drops what is in flight).
    Client.SetLingerOnOff(wsLingerOff);
    ConnectTo(Peer, {});
    // 16 << 20 is 16,777,216 bytes, far more than one send can take, so Flush has to wait for the
    // queue to drain.
    const std::string Data = Pattern(16 << 20);
    Client.SendStr(Data);
    Client.Flush();
    EXPECT_TRUE(Client.AllSent());
    // Flush sets the caption to 60, and the control is neither running nor visible once it
    // returns.
    EXPECT_EQ(Wait->Caption(), "60");
    EXPECT_FALSE(Wait->Running());
    EXPECT_FALSE(Wait->Visible());
    Client.Close();
    ASSERT_TRUE(PumpUntil([&] { return Peer.Finished(0); }, 20000));
    EXPECT_TRUE(Peer.Received(0) == Data);
}

TEST_F(WaitFixture, AwaitCloseDeliversWhatThePeerSendsUntilItCloses) {
    TTestServer Peer;
    // The peer sends its two pieces and then closes on its own side.
    Peer.AddScript({"", {"last", " words"}, TTestServer::CloseAfterReply});
    Client.SetAddr("127.0.0.1");
    Client.SetPort(Peer.PortText());
    std::string Got;
    Client.OnDataAvailable = [&](TObject*, uint16_t) { Got += ReceiveAll(Client); };
    Client.Connect();
    ASSERT_TRUE(Client.Wait(5, wsConnected));
    Client.AwaitClose();
    // Its result is not checked; the test checks only that all of the peer's data reached the
    // handler before the close.
    PumpUntil([&] { return Client.State() == wsClosed; });
    EXPECT_EQ(Got, "last words");
}
