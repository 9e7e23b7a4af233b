// Connecting, listening, accepting, closing and the state machine, over real loopback sockets.
#include <gtest/gtest.h>

#include "SocketTestKit.h"
#include "support/TestServer.h"

namespace {
// A refused connect still passes through the connected state before the failure closes it.
const TStrings RefusedSequence = {"closed>opened", "opened>connecting", "connecting>connected",
                                  "connected>closed"};
}  // namespace

// The client sends 5000 bytes from its connect event, and the server answers "pong" once the whole
// request is in. The server then closes, and the test checks the states and events on both ends.
TEST(WSocketConnection, WholeConversationOverLoopback) {
    TLoopbackListener Server;
    TWSocket Client;
    TStrings ClientStates, ServerStates;
    RecordStates(Client, ClientStates);
    RecordStates(Server.Server, ServerStates);
    // An orderly close: with the default linger (on, 0 seconds) the close resets the connection.
    Server.Server.SetLingerOnOff(wsLingerOff);
    // The fixture's constructor has already called Listen.
    ASSERT_EQ(Server.Listener.State(), wsListening);

    const std::string Request(5000, 'q');  // more than three chunks
    const std::string Reply = "pong";
    std::string ServerGot, ClientGot;
    TStrings ClientEvents;
    Client.OnSessionConnected = [&](TObject*, uint16_t Error) {
        ClientEvents.push_back("connected " + std::to_string(Error));
        // Sending starts inside the connect event, so the request leaves only once the connection
        // is made. SendStr must accept all 5000 bytes at once.
        EXPECT_EQ(Client.SendStr(Request), 5000);
    };
    // The data events add up their reads, because the reply may come in pieces.
    Client.OnDataAvailable = [&](TObject*, uint16_t) { ClientGot += ReceiveAll(Client); };
    Client.OnSessionClosed = [&](TObject*, uint16_t Error) {
        ClientEvents.push_back("closed " + std::to_string(Error));
    };
    Server.Server.OnDataAvailable = [&](TObject*, uint16_t) {
        ServerGot += ReceiveAll(Server.Server);
        // The reply goes out once, when the gathered count first equals the request's size.
        if (ServerGot.size() == Request.size()) Server.Server.SendStr(Reply);
    };

    // ConnectClient pumps messages until both ends report connected.
    ASSERT_TRUE(Server.ConnectClient(Client));
    EXPECT_EQ(Server.Server.GetPeerAddr(), "127.0.0.1");
    EXPECT_EQ(Client.GetPeerAddr(), "127.0.0.1");
    // The client's local port must equal the port the server sees for its peer. GetPeerName fills
    // sin_port in network byte order, so ntohs converts it before comparing it with the text.
    EXPECT_EQ(Client.GetLocalPort(), std::to_string(TWinsock::ntohs([&] {
                  SOCKADDR_IN Peer{};
                  int Len = sizeof Peer;
                  Server.Server.GetPeerName(Peer, Len);
                  return Peer.sin_port;
              }())));
    ASSERT_TRUE(PumpUntil([&] { return ClientGot == Reply; }));
    EXPECT_EQ(ServerGot, Request);
    // ReadCount totals the bytes each side has read: 5000 for the request and 4 for "pong".
    EXPECT_EQ(Server.Server.ReadCount(), 5000);
    EXPECT_EQ(Client.ReadCount(), 4);

    Server.Server.Close();  // the peer closes
    ASSERT_TRUE(PumpUntil([&] { return Client.State() == wsClosed; }));
    // The extra pumping gives late events time to arrive, so a second close event would show.
    PumpFor(50);
    EXPECT_EQ(ClientEvents, (TStrings{"connected 0", "closed 0"}));
    EXPECT_EQ(ClientStates, (TStrings{"closed>opened", "opened>connecting", "connecting>connected",
                                      "connected>closed"}));
    // Binding and listening are separate states, entered in that order.
    EXPECT_EQ(Server.ListenerStates, (TStrings{"closed>bound", "bound>listening"}));
    // The socket handed over through Dup goes straight from closed to connected, with no opened or
    // connecting step.
    EXPECT_EQ(ServerStates, (TStrings{"closed>connected", "connected>closed"}));
    EXPECT_EQ(Server.Listener.State(), wsListening);  // it goes on listening
}

// Nothing listens on the port, so the failure arrives as a connect event with 10061 (connection
// refused), followed by a single close event with 0.
TEST(WSocketConnection, RefusedConnectionPassesThroughConnectedThenClosesOnce) {
    TWSocket Client;
    TStrings States;
    RecordStates(Client, States);
    TStrings Events;
    Client.OnSessionConnected = [&](TObject*, uint16_t Error) {
        Events.push_back("connected " + std::to_string(Error));
    };
    Client.OnSessionClosed = [&](TObject*, uint16_t Error) {
        Events.push_back("closed " + std::to_string(Error));
    };
    ConnectLoopback(Client, std::to_string(UnusedLoopbackPort()));
    // Connect returns before the outcome, and the state stays connecting until the message loop
    // runs.
    EXPECT_EQ(Client.State(), wsConnecting);
    ASSERT_TRUE(PumpUntil([&] { return Client.State() == wsClosed; }));
    PumpFor(50);
    EXPECT_EQ(States, RefusedSequence);
    EXPECT_EQ(Events, (TStrings{"connected 10061", "closed 0"}));
}

// An FD_CLOSE is posted while "hello" is still unread. The data must be delivered first, and the
// close event must see the state still connected.
TEST(WSocketConnection, CloseNotificationDeliversUnreadBytesFirst) {
    TTestServer Peer;
    Peer.AddScript({"", {"hello"}, TTestServer::CloseAfterReply});
    TWSocket Client;
    ConnectLoopback(Client, Peer.PortText());
    // RcvdCount reaching 5 means "hello" is waiting unread, because no data handler exists yet to
    // read it.
    ASSERT_TRUE(
        PumpUntil([&] { return Client.State() == wsConnected && Client.RcvdCount() == 5; }));

    TStrings Events;
    Client.OnDataAvailable = [&](TObject*, uint16_t Error) {
        Events.push_back("data " + ReceiveAll(Client) + " " + std::to_string(Error));
    };
    Client.OnSessionClosed = [&](TObject*, uint16_t Error) {
        Events.push_back("closed " + std::to_string(Error) + " " + StateName(Client.State()));
    };
    // The library may announce the peer's close while bytes are still unread.
    PostMessageA(Client.WindowHandle(), WM_SOCKET_NOTIFY, Client.HSocket(),
                 WSAMAKESELECTREPLY(FD_CLOSE, 0));
    ASSERT_TRUE(PumpUntil([&] { return Client.State() == wsClosed; }));
    PumpFor(50);
    // Inside OnSessionClosed the state is still connected, so the change to closed comes after the
    // event.
    EXPECT_EQ(Events, (TStrings{"data hello 0", "closed 0 connected"}));
}

// The data handler closes the component while the FD_CLOSE is being handled. The close event must
// fire once.
TEST(WSocketConnection, HandlerThatClosesDuringTheCloseNotificationHearsOfItOnce) {
    TTestServer Peer;
    Peer.AddScript({"", {"bye"}, TTestServer::CloseAfterReply});
    TWSocket Client;
    ConnectLoopback(Client, Peer.PortText());
    ASSERT_TRUE(
        PumpUntil([&] { return Client.State() == wsConnected && Client.RcvdCount() == 3; }));
    std::vector<int> Closed;
    Client.OnDataAvailable = [&](TObject*, uint16_t) {
        ReceiveAll(Client);
        Client.Close();
    };
    Client.OnSessionClosed = [&](TObject*, uint16_t Error) { Closed.push_back(Error); };
    PostMessageA(Client.WindowHandle(), WM_SOCKET_NOTIFY, Client.HSocket(),
                 WSAMAKESELECTREPLY(FD_CLOSE, WSAECONNRESET));
    ASSERT_TRUE(PumpUntil([&] { return Client.State() == wsClosed; }));
    PumpFor(50);
    // The one close that is reported carries 0, not the WSAECONNRESET that the notification
    // carried.
    EXPECT_EQ(Closed, std::vector<int>{0});
}

// An FD_CLOSE that comes during connecting changes nothing and fires nothing. The single close
// event comes later, from the failed attempt.
TEST(WSocketConnection, CloseNotificationWhileConnectingIsIgnored) {
    TWSocket Client;
    ConnectLoopback(Client, std::to_string(UnusedLoopbackPort()));
    ASSERT_EQ(Client.State(), wsConnecting);
    int Closed = 0;
    Client.OnSessionClosed = [&](TObject*, uint16_t) { ++Closed; };
    const MSG Close{Client.WindowHandle(), WM_SOCKET_NOTIFY, Client.HSocket(),
                    WSAMAKESELECTREPLY(FD_CLOSE, 0), 0};
    // DispatchMessageA runs the window procedure right away, so its effects can be checked on the
    // next line.
    DispatchMessageA(&Close);
    EXPECT_EQ(Client.State(), wsConnecting);
    EXPECT_EQ(Closed, 0);
    ASSERT_TRUE(PumpUntil([&] { return Client.State() == wsClosed; }));
    EXPECT_EQ(Closed, 1);  // from the failed attempt's close
}

// A component that was never opened goes through Close and Abort without any state change or
// event.
TEST(WSocketConnection, CloseOnAClosedComponentDoesNothing) {
    TWSocket Socket;
    TStrings States;
    RecordStates(Socket, States);
    int Closed = 0;
    Socket.OnSessionClosed = [&](TObject*, uint16_t) { ++Closed; };
    Socket.Close();
    Socket.Abort();
    EXPECT_TRUE(States.empty());
    EXPECT_EQ(Closed, 0);
}

// Each empty field makes Connect raise its own message. With OnError set, the same call raises
// nothing, calls the handler once and leaves the state closed.
TEST(WSocketConnection, ValidationRefusalsInOrderAndThroughOnError) {
    struct TCase {
        const char* Addr;
        const char* Port;
        const char* Proto;
        const char* Message;
    };
    const TCase Cases[] = {
        {"", "", "tcp", "Connect: No Port Specified"},  // the port is tested first
        {"", "80", "tcp", "Connect: No IP Address Specified"},
        {"127.0.0.1", "80", "", "Connect: No Protocol Specified"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Message);
        TWSocket Socket;
        Socket.SetAddr(C.Addr);
        Socket.SetPort(C.Port);
        Socket.SetProto(C.Proto);
        try {
            Socket.Connect();
            ADD_FAILURE() << "no exception";
        } catch (const ESocketException& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
        int Errors = 0;
        Socket.OnError = [&](TObject* Sender) {
            EXPECT_EQ(Sender, &Socket);
            ++Errors;
        };
        // With OnError assigned, the refusal goes to the handler instead of being thrown.
        EXPECT_NO_THROW(Socket.Connect());
        EXPECT_EQ(Errors, 1);
        EXPECT_EQ(Socket.State(), wsClosed);
    }
}

// A second Connect on a connected component raises, or calls OnError once if it is set. The live
// connection and its handle stay as they were.
TEST(WSocketConnection, ConnectOnASocketInUseLeavesTheConnectionAlone) {
    TLoopbackListener Server;
    TWSocket Client;
    ASSERT_TRUE(Server.ConnectClient(Client));
    const SOCKET Handle = Client.HSocket();
    EXPECT_THROW(Client.Connect(), ESocketException);
    int Errors = 0;
    Client.OnError = [&](TObject*) { ++Errors; };
    Client.Connect();
    EXPECT_EQ(Errors, 1);
    EXPECT_EQ(Client.State(), wsConnected);
    EXPECT_EQ(Client.HSocket(), Handle);
}

// Close puts back the flush timeout of 60 and linger on with 0 seconds, and it zeroes ReadCount.
// It also clears the assigned flags while keeping the address text.
TEST(WSocketConnection, EveryCloseRestoresTheDefaults) {
    TLoopbackListener Server;
    TWSocket Client;
    ASSERT_TRUE(Server.ConnectClient(Client));
    Client.SetFlushTimeout(5);
    Client.SetLingerOnOff(wsLingerNoSet);
    Client.SetLingerTimeout(9);
    Client.Close();
    EXPECT_EQ(Client.FlushTimeout(), 60);
    EXPECT_EQ(Client.LingerOnOff(), wsLingerOn);
    EXPECT_EQ(Client.LingerTimeout(), 0);
    EXPECT_EQ(Client.ReadCount(), 0);
    // Since the flags are cleared, Connect refuses the port first even though the texts are still
    // there.
    EXPECT_EQ(Client.Addr(), "127.0.0.1");  // the texts stay, but must be assigned again
    EXPECT_FALSE(Client.PortAssigned());
    EXPECT_FALSE(Client.AddrAssigned());
    try {
        Client.Connect();
        ADD_FAILURE() << "no exception";
    } catch (const ESocketException& E) {
        EXPECT_EQ(E.Message(), "Connect: No Port Specified");
    }
    ASSERT_TRUE(Server.ConnectClient(Client));  // assigning the same texts again counts
}

// A socket freed by its owner's destruction fires no close event. A socket deleted on its own
// fires exactly one.
TEST(WSocketConnection, CloseInsideAnOwnersDestructionFiresNoCloseEvent) {
    TLoopbackListener Server;
    int Closed = 0;
    {
        TComponent Owner;
        auto* Client = new TWSocket(&Owner);
        Client->OnSessionClosed = [&](TObject*, uint16_t) { ++Closed; };
        ASSERT_TRUE(Server.ConnectClient(*Client));
    }
    EXPECT_EQ(Closed, 0);
    // The server end closing shows that the owner's destruction did close the connection, only
    // without the event.
    ASSERT_TRUE(PumpUntil([&] { return Server.Server.State() == wsClosed; }));

    // Freed on its own, the component does tell.
    auto* Client = new TWSocket;
    // Adding 1 + Error makes Closed 1 only for a single close event with error 0. A nonzero error
    // or a second event would give more.
    Client->OnSessionClosed = [&](TObject*, uint16_t Error) { Closed += 1 + Error; };
    ASSERT_TRUE(Server.ConnectClient(*Client));
    delete Client;
    EXPECT_EQ(Closed, 1);
}

// Accept on a socket that is not listening, and Dup of INVALID_SOCKET, both raise 10022 (invalid
// argument). A socket that was never opened reads "error" for its peer address and its local port.
TEST(WSocketConnection, AcceptAndDupRefusals) {
    TWSocket Socket;
    try {
        Socket.Accept();
        ADD_FAILURE() << "no exception";
    } catch (const ESocketException& E) {
        EXPECT_EQ(E.Message(),
                  "Error 10022 in function not a listening socket\r\nInvalid argument");
    }
    try {
        Socket.Dup(INVALID_SOCKET);
        ADD_FAILURE() << "no exception";
    } catch (const ESocketException& E) {
        EXPECT_EQ(E.Message(), "Error 10022 in function Dup\r\nInvalid argument");
    }
    EXPECT_EQ(Socket.GetPeerAddr(), "error");
    EXPECT_EQ(Socket.GetLocalPort(), "error");
}

// Listen checks the port, then the protocol, then the address, each with its own 10022 text.
TEST(WSocketConnection, ListenRefusesWhatIsMissingInOrder) {
    TWSocket Socket;
    Socket.SetProto("");
    Socket.SetAddr("");
    const auto Refusal = [&] {
        try {
            Socket.Listen();
        } catch (const ESocketException& E) {
            return E.Message();
        }
        return std::string("no exception");
    };
    EXPECT_EQ(Refusal(), "Error 10022 in function listen: port not assigned\r\nInvalid argument");
    // "0" counts as an assigned port, so the next check is reached.
    Socket.SetPort("0");
    EXPECT_EQ(Refusal(),
              "Error 10022 in function listen: protocol not assigned\r\nInvalid argument");
    Socket.SetProto("tcp");
    EXPECT_EQ(Refusal(),
              "Error 10022 in function listen: address not assigned\r\nInvalid argument");
}

// A port already in use makes Listen return -1 and call OnError once. It also leaves no socket
// handle behind and the state closed.
TEST(WSocketConnection, ListenOnAPortInUseReleasesItsSocket) {
    TLoopbackListener Taken;
    TWSocket Second;
    Second.SetAddr("127.0.0.1");
    Second.SetPort(Taken.Port);
    int Errors = 0;
    Second.OnError = [&](TObject*) { ++Errors; };
    EXPECT_EQ(Second.Listen(), -1);
    EXPECT_EQ(Errors, 1);
    EXPECT_EQ(Second.HSocket(), INVALID_SOCKET);
    EXPECT_EQ(Second.State(), wsClosed);
}

// While paused, the bytes arrive (RcvdCount reaches 4) but no data event fires. Resume lets them
// through.
TEST(WSocketConnection, PausedComponentIgnoresNotificationsUntilResumed) {
    TLoopbackListener Server;
    TWSocket Client;
    std::string Got;
    Client.OnDataAvailable = [&](TObject*, uint16_t) { Got += ReceiveAll(Client); };
    ASSERT_TRUE(Server.ConnectClient(Client));
    EXPECT_EQ(Client.Pause(), 0);
    Server.Server.SendStr("held");
    ASSERT_TRUE(PumpUntil([&] { return Client.RcvdCount() == 4; }));
    // The short pump gives a wrongly delivered data event the chance to show.
    PumpFor(20);
    EXPECT_EQ(Got, "");
    EXPECT_EQ(Client.Resume(), 0);
    ASSERT_TRUE(PumpUntil([&] { return Got == "held"; }));
}
