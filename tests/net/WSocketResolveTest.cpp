// Address, port and protocol texts and the name lookups.
#include <gtest/gtest.h>

#include "SocketTestKit.h"
#include "support/FaultyWinsock.h"

namespace {
// The report of a failed library call, with whatever code the library gave.
std::string SocketErrorReport(const std::string& Function) {
    // The code is read when this runs, so the report must be built right after the failing call.
    const int Code = Winsock().WSAGetLastError();
    return "Error " + std::to_string(Code) + " in function " + Function + "\r\n" +
           SocketErrorText(Code);
}

// A datagram "connection" is made at once, without a peer.
void ConnectDatagram(TWSocket& Socket) {
    Socket.SetProto("udp");
    // Port 9 over udp needs no listener, so the state is connected as soon as Connect returns.
    ConnectLoopback(Socket, "9");
    ASSERT_EQ(Socket.State(), wsConnected);
}
}  // namespace

TEST(WSocketResolve, PortTexts) {
    struct TCase {
        const char* Text;
        int Port;
    };
    // "70000" wraps to 70000 - 65536 = 4464. "8a" stops at the first non-digit and gives 8. Spaces
    // around the digits are accepted.
    const TCase Cases[] = {{"80", 80}, {"8a", 8}, {"70000", 4464}, {" 81 ", 81}, {"0", 0}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        TWSocket Socket;
        Socket.SetPort(C.Text);
        EXPECT_TRUE(Socket.PortAssigned());
        EXPECT_EQ(Socket.Port(), C.Text);  // kept exactly as assigned
        EXPECT_EQ(Socket.PortNum(), C.Port);
        // sin_port is stored in network byte order, hence htons.
        EXPECT_EQ(Socket.SockAddr().sin_port, TWinsock::htons(static_cast<uint16_t>(C.Port)));
    }
}

TEST(WSocketResolve, PortNamesGoThroughTheServiceDatabase) {
    TWSocket Socket;
    Socket.SetPort("http");
    EXPECT_TRUE(Socket.PortAssigned());
    EXPECT_EQ(Socket.PortNum(), 80);

    // An unknown service raises with the library's own error code and clears PortAssigned, yet the
    // text stays as given.
    const std::string Message = Raised([&] { Socket.SetPort("nosuchservice"); });
    EXPECT_EQ(Message, SocketErrorReport("SetPort: Cannot convert port 'nosuchservice'"));
    EXPECT_NE(Winsock().WSAGetLastError(), 0);
    EXPECT_FALSE(Socket.PortAssigned());
    EXPECT_EQ(Socket.Port(), "nosuchservice");

    // An empty port text unassigns the port without raising.
    Socket.SetPort("");
    EXPECT_FALSE(Socket.PortAssigned());
}

TEST(WSocketResolve, ProtocolTexts) {
    TWSocket Socket;
    Socket.SetProto("udp");
    EXPECT_EQ(Socket.ProtoNum(), 17);
    EXPECT_EQ(Socket.SocketType(), SOCK_DGRAM);
    Socket.SetProto("tcp");
    EXPECT_EQ(Socket.ProtoNum(), 6);
    EXPECT_EQ(Socket.SocketType(), SOCK_STREAM);
    Socket.SetProto("17");
    EXPECT_EQ(Socket.SocketType(), SOCK_DGRAM);

    Socket.SetProto("not found");  // only the stored text changes
    EXPECT_EQ(Socket.Proto(), "not found");
    // The number still comes from "17", the last text that converted.
    EXPECT_EQ(Socket.ProtoNum(), 17);
    EXPECT_TRUE(Socket.ProtoAssigned());

    const std::string Message = Raised([&] { Socket.SetProto("nosuchproto"); });
    // Unlike "not found", this unknown name raises and clears ProtoAssigned.
    EXPECT_EQ(Message, SocketErrorReport("SetProto: Cannot convert protocol 'nosuchproto'"));
    EXPECT_FALSE(Socket.ProtoAssigned());
    // A blank protocol text unassigns the protocol without raising.
    Socket.SetProto(" ");
    EXPECT_FALSE(Socket.ProtoAssigned());
}

TEST(WSocketResolve, AddressTextsAreTrimmedAndCompared) {
    TWSocket Socket;
    // Surrounding spaces and tabs are trimmed before the text is stored.
    Socket.SetAddr("  localhost\t");
    EXPECT_EQ(Socket.Addr(), "localhost");
    EXPECT_TRUE(Socket.AddrAssigned());
    EXPECT_FALSE(Socket.AddrResolved());

    // Resolution happens at Connect; assigning the padded text again re-assigns and so forgets
    // it, the bare name equals what is stored and changes nothing.
    TLoopbackListener Server;
    Socket.SetPort(Server.Port);
    // Connect resolves the name, so AddrResolved is already true before the connection completes.
    Socket.Connect();
    EXPECT_TRUE(Socket.AddrResolved());
    ASSERT_TRUE(PumpUntil([&] { return Socket.State() == wsConnected; }));
    EXPECT_EQ(Socket.SockAddr().sin_addr.S_addr, Winsock().inet_addr("127.0.0.1"));
    Socket.SetAddr("localhost");
    EXPECT_TRUE(Socket.AddrResolved());
    // The padded text differs from the stored one, so it counts as a change and is refused while
    // connected.
    EXPECT_EQ(Raised([&] { Socket.SetAddr(" localhost "); }), "Cannot change Addr if not closed");
    EXPECT_EQ(Socket.Addr(), "localhost");
    Socket.Close();
    // Once closed, the padded text is taken as a new assignment, and the earlier resolution is
    // forgotten.
    Socket.SetAddr(" localhost ");
    EXPECT_TRUE(Socket.AddrAssigned());
    EXPECT_FALSE(Socket.AddrResolved());
}

TEST(WSocketResolve, ChangesWhileConnected) {
    TWSocket Socket;
    ConnectDatagram(Socket);
    // The empty test comes before the state test for the address, after it for the port.
    EXPECT_NO_THROW(Socket.SetAddr(""));
    EXPECT_FALSE(Socket.AddrAssigned());
    EXPECT_EQ(Raised([&] { Socket.SetPort(""); }), "Cannot change Port if not closed");
    EXPECT_TRUE(Socket.PortAssigned());
    // The port text is replaced before the state check raises, yet PortAssigned stays true.
    EXPECT_EQ(Socket.Port(), "");
    EXPECT_EQ(Raised([&] { Socket.SetAddr("10.0.0.1"); }), "Cannot change Addr if not closed");
    EXPECT_EQ(Socket.Addr(), "10.0.0.1");  // the text has changed, the flags have not
    EXPECT_FALSE(Socket.AddrAssigned());
    EXPECT_EQ(Raised([&] { Socket.SetProto("tcp"); }), "Cannot change Proto if not closed");
    // The refused protocol change leaves the udp number in place.
    EXPECT_EQ(Socket.ProtoNum(), 17);

    int Errors = 0;
    Socket.OnError = [&](TObject*) { ++Errors; };
    // With OnError set, the refusal goes to the handler, and the port number stays 9.
    Socket.SetPort("81");
    EXPECT_EQ(Errors, 1);
    EXPECT_EQ(Socket.PortNum(), 9);
}

TEST(WSocketResolve, OverlongNamesAreRefusedNotCut) {
    TWSocket Socket;
    // A 32-character name raises 10063 (name too long) instead of being cut short and looked up.
    const std::string Service(32, 's');
    Socket.SetPort("http");
    EXPECT_EQ(Raised([&] { Socket.SetPort(Service); }),
              "Error 10063 in function SetPort: Cannot convert port '" + Service +
                  "'\r\nFile name too long");
    EXPECT_FALSE(Socket.PortAssigned());
    EXPECT_EQ(Raised([&] { Socket.SetProto(Service); }),
              "Error 10063 in function SetProto: Cannot convert protocol '" + Service +
                  "'\r\nFile name too long");
    EXPECT_FALSE(Socket.ProtoAssigned());

    const std::string Host = std::string(252, 'h') + ".com";  // 256 characters
    Socket.SetProto("tcp");
    Socket.SetPort("80");
    Socket.SetAddr(Host);
    // A host name of 256 characters fails at Connect with the address message, and DnsLookup
    // refuses it as invalid.
    EXPECT_EQ(Raised([&] { Socket.Connect(); }),
              "SetAddr: Cannot convert host address '" + Host + "'");
    EXPECT_EQ(Raised([&] { Socket.DnsLookup(Host); }), "DNS lookup: invalid host name.");
}

TEST(WSocketResolve, UnknownHostAtConnectIsRaisedEvenWithOnError) {
    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);
    Faulty.Fail(TWinsockCall::gethostbyname, WSAHOST_NOT_FOUND);
    TWSocket Socket;
    // A name that will not resolve at Connect is raised even though OnError is set.
    Socket.OnError = [](TObject*) { ADD_FAILURE() << "OnError fired"; };
    Socket.SetAddr(" nowhere.example ");
    Socket.SetPort("80");
    EXPECT_EQ(Raised([&] { Socket.Connect(); }),
              "SetAddr: Cannot convert host address 'nowhere.example'");
    EXPECT_EQ(Socket.State(), wsClosed);
    // No socket is created when the address cannot be resolved.
    EXPECT_EQ(Faulty.Calls(TWinsockCall::socket), 0);
}

TEST(WSocketResolve, BroadcastAddressNeedsNoLookup) {
    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);
    TWSocket Socket;
    // The trimmed broadcast text converts to the same value as INADDR_NONE, and no gethostbyname
    // call is made for it.
    EXPECT_EQ(Socket.ResolveHost(" 255.255.255.255 "), INADDR_NONE);
    EXPECT_EQ(Faulty.Calls(TWinsockCall::gethostbyname), 0);
}

TEST(WSocketResolve, DottedLookupIsDoneBeforeItReturns) {
    TWSocket Socket;
    std::vector<int> Done;
    Socket.OnDnsLookupDone = [&](TObject*, uint16_t Error) { Done.push_back(Error); };
    // For a dotted address, the done event fires inside DnsLookup. The result is the text itself,
    // and the list stays empty.
    Socket.DnsLookup("10.0.0.1");
    EXPECT_EQ(Done, std::vector<int>{0});
    EXPECT_EQ(Socket.DnsResult(), "10.0.0.1");
    EXPECT_EQ(Socket.DnsResultList().Count(), 0);
}

TEST(WSocketResolve, NameLookupIsDoneLater) {
    TWSocket Socket;
    std::vector<int> Done;
    Socket.OnDnsLookupDone = [&](TObject*, uint16_t Error) { Done.push_back(Error); };
    Socket.DnsLookup("localhost");
    // A name lookup reports only once the message loop has run.
    EXPECT_TRUE(Done.empty());
    ASSERT_TRUE(PumpUntil([&] { return !Done.empty(); }));
    EXPECT_EQ(Done, std::vector<int>{0});
    EXPECT_EQ(Socket.DnsResult(), "127.0.0.1");
    ASSERT_GE(Socket.DnsResultList().Count(), 1);
    EXPECT_EQ(Socket.DnsResultList()[0], "127.0.0.1");
}

TEST(WSocketResolve, ASecondLookupCancelsTheFirstQuietly) {
    TWSocket Socket;
    std::vector<int> Done;
    Socket.OnDnsLookupDone = [&](TObject*, uint16_t Error) { Done.push_back(Error); };
    Socket.DnsLookup("localhost");
    // The second lookup replaces the first, and only one done event follows.
    Socket.DnsLookup("localhost");
    EXPECT_TRUE(Done.empty());
    ASSERT_TRUE(PumpUntil([&] { return !Done.empty(); }));
    PumpFor(100);
    EXPECT_EQ(Done, std::vector<int>{0});

    // A dotted lookup after a pending one leaves nothing behind to cancel.
    Done.clear();
    Socket.DnsLookup("localhost");
    // The dotted lookup reports 0 at once and quietly drops the pending one. The later cancel then
    // finds nothing to do.
    Socket.DnsLookup("127.0.0.1");
    EXPECT_NO_THROW(Socket.CancelDnsLookup());
    PumpFor(100);
    EXPECT_EQ(Done, std::vector<int>{0});
}

TEST(WSocketResolve, CancelReportsInterruption) {
    TWSocket Socket;
    std::vector<int> Done;
    Socket.OnDnsLookupDone = [&](TObject*, uint16_t Error) { Done.push_back(Error); };
    Socket.DnsLookup("localhost");
    // Cancelling fires the done event at once with 10004. The result that was under way never
    // arrives, and DnsResult stays empty.
    Socket.CancelDnsLookup();
    EXPECT_EQ(Done, std::vector<int>{10004});
    PumpFor(100);
    EXPECT_EQ(Done, std::vector<int>{10004});
    EXPECT_EQ(Socket.DnsResult(), "");
}

TEST(WSocketResolve, CancelAfterTheResultIsQueuedStillCancels) {
    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);
    TWSocket Socket;
    std::vector<int> Done;
    Socket.OnDnsLookupDone = [&](TObject*, uint16_t Error) { Done.push_back(Error); };
    Socket.DnsLookup("localhost");
    Faulty.Fail(TWinsockCall::WSACancelAsyncRequest, WSAEINVAL);  // the task has finished
    EXPECT_NO_THROW(Socket.CancelDnsLookup());
    PumpFor(100);
    EXPECT_EQ(Done, std::vector<int>{10004});  // the queued result is dropped

    Socket.DnsLookup("localhost");
    // Any cancel failure other than the finished task's is raised with the library's code.
    Faulty.Fail(TWinsockCall::WSACancelAsyncRequest, WSAENETDOWN);
    EXPECT_EQ(Raised([&] { Socket.CancelDnsLookup(); }),
              "Error 10050 in function WSACancelAsyncRequest\r\nNetwork is down");
}

TEST(WSocketResolve, EmptyLookupName) {
    TWSocket Socket;
    std::vector<int> Done;
    Socket.OnDnsLookupDone = [&](TObject*, uint16_t Error) { Done.push_back(Error); };
    // An empty name raises without a done event.
    EXPECT_EQ(Raised([&] { Socket.DnsLookup(""); }), "DNS lookup: invalid host name.");
    EXPECT_TRUE(Done.empty());
    int Errors = 0;
    Socket.OnError = [&](TObject*) { ++Errors; };
    // With OnError set, the handler runs once, and the done event reports 10022 (invalid
    // argument).
    Socket.DnsLookup("");
    EXPECT_EQ(Errors, 1);
    EXPECT_EQ(Done, std::vector<int>{10022});
}

TEST(WSocketResolve, ALookupThatCannotStartIsReported) {
    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);
    Faulty.Fail(TWinsockCall::WSAAsyncGetHostByName, WSAENOBUFS);
    TWSocket Socket;
    int Done = 0;
    Socket.OnDnsLookupDone = [&](TObject*, uint16_t) { ++Done; };
    // A lookup that cannot start raises with the library's code and fires no done event.
    EXPECT_EQ(Raised([&] { Socket.DnsLookup("localhost"); }),
              "localhost: can't start DNS lookup, error #10055");
    EXPECT_EQ(Done, 0);
}
