// IPv6: URLs with [v6] hosts, names with only IPv6 addresses or with both families (from a hosts
// table of the test's own), and the race of a name's addresses when one of them is dead.
#include <gmock/gmock.h>

#include <chrono>

#include "HttpFixture.h"
#include "SocketTestKit.h"
#include "net/ConnectRace.h"
#include "net/WSocket.h"
#include "support/FaultyWinsock.h"
#include "support/ScopedHosts.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds since Start, truncated toward zero.
long MsSince(Clock::time_point Start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Start).count());
}

// Server, from HttpTest, takes IPv4 requests and Server6 IPv6 ones; the hosts table lasts as long
// as the fixture.
struct Ipv6HttpTest : HttpTest {
    TTestServer Server6{TLoopback::V6};
    // Each name resolves in the resolver's order given; the client must still try IPv6 first.
    TScopedHosts Hosts{{{"six.test", {"::1"}},
                        {"dual.test", {"127.0.0.1", "::1"}},
                        {"two-four.test", {"127.0.0.2", "127.0.0.1"}}}};

    // Both servers get an answer because the test may not know which family the client will reach;
    // Body is not cleared here, so a test that fetches twice clears it itself.
    std::string Fetch(const std::string& Url, const std::string& Answer = "served") {
        for (TTestServer* S : {&Server, &Server6})
            S->AddScript(Reply("HTTP/1.0 200 OK\r\n\r\n" + Answer));
        Http.SetURL(Url);
        return GetFailure(Http);
    }
};

}  // namespace

TEST_F(Ipv6HttpTest, ALiteralReachesTheServerOnIpv6LoopbackAndNamesItInBrackets) {
    // Two spellings of the same address; both must reach Server6, and each Host line keeps its own
    // spelling.
    for (const std::string Host : {"[::1]", "[0:0:0:0:0:0:0:1]"}) {
        Body.Clear();
        EXPECT_EQ(Fetch("http://" + Host + ":" + Server6.PortText() + "/x"), "");
        EXPECT_EQ(Body.Data(), "served");
    }
    EXPECT_EQ(Server6.Received(0),
              RequestBytes({"GET /x HTTP/1.0", "Host: [::1]:" + Server6.PortText()}));
    EXPECT_EQ(Server6.Received(1),
              RequestBytes({"GET /x HTTP/1.0", "Host: [0:0:0:0:0:0:0:1]:" + Server6.PortText()}));
    // No connection on IPv4 shows the literal was never tried through the other family.
    EXPECT_EQ(Server.Connections(), 0);
}

TEST_F(Ipv6HttpTest, WithoutAPortTheHostLineNamesTheBracketsAloneAndSoDoesTheTunnel) {
    // Through a proxy (the test server) the request names its server in full; nothing is
    // connected to but the proxy.
    Http.SetProxy("127.0.0.1");
    Http.SetProxyPort(Server.PortText());
    EXPECT_EQ(Fetch("http://[2001:db8::1]/x"), "");
    EXPECT_EQ(Server.Received(0),
              RequestBytes({"GET http://[2001:db8::1]/x HTTP/1.0", "Host: [2001:db8::1]"}));

    for (const std::string Authority : {"[2001:db8::1]:8443", "[2001:db8::1]"}) {
        Server.AddScript(Reply("HTTP/1.0 403 Forbidden\r\n\r\n"));
        Http.SetURL("https://" + Authority + "/y");
        EXPECT_EQ(GetFailure(Http),
                  "404 The proxy refused the tunnel to [2001:db8::1] (403 Forbidden)");
        // With no port in the authority, the tunnel target gets ":443": "[2001:db8::1]" becomes
        // "[2001:db8::1]:443", while "[2001:db8::1]:8443" stays as it is.
        const std::string Target = Authority.back() == ']' ? Authority + ":443" : Authority;
        // Each refused tunnel uses a new connection to the proxy, so the last connection's bytes
        // belong to this iteration.
        EXPECT_THAT(
            Server.Received(Server.Connections() - 1),
            ::testing::StartsWith("CONNECT " + Target + " HTTP/1.0\r\nHost: " + Target + "\r\n"));
    }
}

TEST_F(Ipv6HttpTest, ANameWithOnlyAnIpv6AddressIsReached) {
    // six.test has only ::1 in the hosts table, and the Host line keeps the name with the port.
    EXPECT_EQ(Fetch("http://six.test:" + Server6.PortText() + "/six"), "");
    EXPECT_EQ(Body.Data(), "served");
    EXPECT_EQ(Server6.Received(0),
              RequestBytes({"GET /six HTTP/1.0", "Host: six.test:" + Server6.PortText()}));
}

TEST_F(Ipv6HttpTest, ANameWithBothFamiliesTriesIpv6First) {
    // With nothing set to fail, TFaultyWinsock only counts calls for as long as the installer
    // lasts.
    TFaultyWinsock Counting;
    TWinsockInstaller Install(Counting);
    // Only the IPv6 address answers on this port: it is tried first, and wins at once.
    EXPECT_EQ(Fetch("http://dual.test:" + Server6.PortText() + "/"), "");
    // The test reads socket-creation calls by family: one WSASocketA for the IPv6 attempt and no
    // socket call means no IPv4 attempt was made.
    EXPECT_EQ(Counting.Calls(TWinsockCall::WSASocketA), 1);
    EXPECT_EQ(Counting.Calls(TWinsockCall::socket), 0) << "IPv4 was never needed";
    EXPECT_EQ(Server6.Connections(), 1);
}

TEST_F(Ipv6HttpTest, WhenTheFirstAddressRefusesTheOtherFamilyAnswersAtOnce) {
    // Nothing listens on [::1] at the IPv4 server's port.
    const auto Start = Clock::now();
    // ::1 refuses at once, and finishing under 1000 ms shows the IPv4 attempt followed the refusal
    // instead of waiting out a delay.
    EXPECT_EQ(Fetch("http://dual.test:" + Server.PortText() + "/"), "");
    EXPECT_LT(MsSince(Start), 1000);
    EXPECT_EQ(Body.Data(), "served");
    EXPECT_EQ(Server.Connections(), 1);
}

TEST_F(Ipv6HttpTest, AFirstAddressThatNeverAnswersCostsTheDelayAlone) {
    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);
    // The first connect (to ::1) is swallowed: no answer and no error ever comes for it.
    Faulty.Fail(TWinsockCall::connect, WSAEWOULDBLOCK);
    const auto Start = Clock::now();
    EXPECT_EQ(Fetch("http://dual.test:" + Server.PortText() + "/"), "");
    const long Elapsed = MsSince(Start);
    // At least AttemptDelayMs, allowing 20 ms of slack, and under 1500: the IPv4 attempt starts
    // after the race's delay, not after a connect timeout.
    EXPECT_GE(Elapsed, static_cast<long>(TConnectRace::AttemptDelayMs) - 20);
    EXPECT_LT(Elapsed, 1500);
    EXPECT_EQ(Body.Data(), "served");
    // The attempt that lost is closed with the race, the winner with the request.
    EXPECT_EQ(Faulty.Calls(TWinsockCall::closesocket),
              Faulty.Calls(TWinsockCall::socket) + Faulty.Calls(TWinsockCall::WSASocketA));
}

TEST_F(Ipv6HttpTest, EveryAddressOfTheSameFamilyIsRacedToo) {
    // 127.0.0.2 is loopback as well, where nothing listens on this port: it refuses, and the
    // next address of the same family is tried at once.
    TTestServer Other;
    const std::string Target = "http://two-four.test:" + Other.PortText() + "/";
    Other.AddScript(Reply("HTTP/1.0 200 OK\r\n\r\nfirst"));
    Http.SetURL(Target);
    // Success shows that a refusal by the first IPv4 address moved on to the second.
    EXPECT_EQ(GetFailure(Http), "");
    EXPECT_EQ(Body.Data(), "first");
}

TEST_F(Ipv6HttpTest, WhenEveryAddressFailsEachIsNamed) {
    const std::string Free = std::to_string(UnusedLoopbackPort(TLoopback::V6));
    Http.SetURL("http://dual.test:" + Free + "/");
    // RunAsync lets the ends of the request be checked one by one rather than through a single
    // failure text.
    RunAsync(httpGet);
    EXPECT_EQ(Http.ReasonPhrase(),
              "Connection refused ([::1]:" + Free + ", 127.0.0.1:" + Free + ")");
    // The request-done event arrives once and with error 0, so the failure is seen only through
    // the reason phrase.
    EXPECT_EQ(DoneError, 0);
    EXPECT_EQ(DoneCount, 1);

    Http.SetURL("http://[::1]:" + Free + "/");
    // A single address is still named in brackets with its port.
    EXPECT_EQ(GetFailure(Http), "404 Connection refused ([::1]:" + Free + ")");
    // An IPv4 address alone keeps the text it always had.
    Http.SetURL("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/");
    EXPECT_EQ(GetFailure(Http), "404 Connection refused (Error #10061)");
}

TEST_F(Ipv6HttpTest, ARelocationToAnIpv6LiteralIsFollowed) {
    const std::string Location = "http://[::1]:" + Server6.PortText() + "/moved";
    // The relocation goes from the IPv4 server to an IPv6 literal, and the Host line of the new
    // request keeps the brackets.
    Server.AddScript(Reply("HTTP/1.0 302 Found\r\nLocation: " + Location + "\r\n\r\n"));
    Server6.AddScript(Reply("HTTP/1.0 200 OK\r\n\r\nhere"));
    Http.SetURL(UrlOf(Server, "/old"));
    EXPECT_EQ(GetFailure(Http), "");
    EXPECT_EQ(Body.Data(), "here");
    EXPECT_EQ(Server6.Received(0),
              RequestBytes({"GET /moved HTTP/1.0", "Host: [::1]:" + Server6.PortText()}));
}

TEST_F(Ipv6HttpTest, ABracketThatHoldsNoIpv6AddressIsRefusedBeforeAnyConnection) {
    // An unclosed bracket, a name, an IPv4 address and nothing inside brackets are each refused
    // with the host quoted as written.
    for (const std::string Host : {"[::1", "[six.test]", "[127.0.0.1]", "[]"}) {
        Http.SetURL("http://" + Host + "/x");
        EXPECT_EQ(GetFailure(Http), "404 Invalid host name (" + Host + ")");
    }
    // Zero connections on Server6 shows refusal happens before any connect.
    EXPECT_EQ(Server6.Connections(), 0);
}

TEST(Ipv6Socket, LiteralsBareOrBracketedConnectAndNameTheirPeer) {
    TTestServer Server6(TLoopback::V6);
    // The second spelling has brackets and surrounding spaces; both must connect, and the peer is
    // named bare as "::1".
    for (const std::string Addr : {"::1", " [::1] "}) {
        Server6.AddScript(Reply("hello"));
        TWSocket Socket;
        // 0xFFFF is never an expected error here, so it marks that OnSessionConnected has not run
        // yet.
        uint16_t Connected = 0xFFFF;
        Socket.OnSessionConnected = [&](TObject*, uint16_t Error) { Connected = Error; };
        Socket.SetAddr(Addr);
        Socket.SetPort(Server6.PortText());
        Socket.Connect();
        ASSERT_TRUE(PumpUntil([&] { return Connected != 0xFFFF; }));
        EXPECT_EQ(Connected, 0);
        EXPECT_EQ(Socket.State(), wsConnected);
        EXPECT_EQ(Socket.GetPeerAddr(), "::1");
        EXPECT_NE(Socket.GetLocalPort(), "error");
        // A direct connect to one literal records no failed attempts.
        EXPECT_TRUE(Socket.ConnectFailures().empty());
        Socket.Close();
    }
}

TEST(Ipv6Socket, AnAddressListTakesAddressesOfEitherFamilyOnly) {
    TWSocket Socket;
    TStringList List;
    List.Add("::1");
    List.Add("six.test");
    // A name in the list makes the whole call raise and leaves no address assigned, not even the
    // valid "::1" before it.
    EXPECT_EQ(Raised([&] { Socket.SetAddrList(List); }),
              "SetAddrList: 'six.test' is not an address");
    EXPECT_FALSE(Socket.AddrAssigned());
    // An empty list is refused too, with its own message.
    EXPECT_EQ(Raised([&] { Socket.SetAddrList(TStringList()); }), "SetAddrList: no address");
    List.Delete(1);
    List.Add("127.0.0.1");
    Socket.SetAddrList(List);
    // Addresses of both families may be mixed, and Addr() reports the first entry.
    EXPECT_EQ(Socket.Addr(), "::1");
}

TEST(Ipv6Socket, DnsLookupFindsBothFamiliesIpv4First) {
    // dual.test lists ::1 first here, yet the lookup below must give IPv4 first.
    TScopedHosts Hosts({{"six.test", {"::1"}}, {"dual.test", {"::1", "127.0.0.1"}}});
    TWSocket Socket;
    std::vector<int> Done;
    Socket.OnDnsLookupDone = [&](TObject*, uint16_t Error) { Done.push_back(Error); };
    struct TCase {
        std::string Name;
        int Error;
        std::vector<std::string> List;
        std::string Result;
    } Cases[] = {
        {"dual.test", 0, {"127.0.0.1", "::1"}, "127.0.0.1"},
        {"six.test", 0, {"::1"}, "::1"},
        {"nowhere.test", WSAHOST_NOT_FOUND, {}, ""},
    };
    for (const TCase& C : Cases) {
        Done.clear();
        Socket.DnsLookup(C.Name);
        ASSERT_TRUE(PumpUntil([&] { return !Done.empty(); })) << C.Name;
        // After the first done event, a short pump catches any second one, so exactly one per
        // lookup is checked.
        PumpFor(20);
        EXPECT_EQ(Done, std::vector<int>{C.Error}) << C.Name;
        std::vector<std::string> List;
        for (int I = 0; I < Socket.DnsResultList().Count(); ++I)
            List.push_back(Socket.DnsResultList()[I]);
        // DnsResult is the first entry of the list, and an unknown name gives WSAHOST_NOT_FOUND
        // with an empty list.
        EXPECT_EQ(List, C.List) << C.Name;
        EXPECT_EQ(Socket.DnsResult(), C.Result) << C.Name;
    }
    // A literal needs no look-up.
    Done.clear();
    Socket.DnsLookup("[::1]");
    // The done event for a literal has fired before DnsLookup returns, with no pumping, and the
    // brackets are gone from the result.
    EXPECT_EQ(Done, std::vector<int>{0});
    EXPECT_EQ(Socket.DnsResult(), "::1");
}

TEST(Ipv6Socket, AnIpv6LookupThatCannotStartIsReportedAndLeavesNothingRunning) {
    TScopedHosts Hosts({{"dual.test", {"::1", "127.0.0.1"}}});
    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);
    // Only the IPv6 half's start fails; the IPv4 half has already started by then.
    Faulty.Fail(TWinsockCall::WSAAsyncGetAddrInfo, WSAENOBUFS);
    TWSocket Socket;
    int Done = 0;
    Socket.OnDnsLookupDone = [&](TObject*, uint16_t) { ++Done; };
    EXPECT_EQ(Raised([&] { Socket.DnsLookup("dual.test"); }),
              "dual.test: can't start DNS lookup, error #10055");
    EXPECT_EQ(Faulty.Calls(TWinsockCall::WSACancelAsyncRequest), 1) << "the IPv4 half is cancelled";
    PumpFor(50);
    // The cancelled half sends no done event, even after pumping.
    EXPECT_EQ(Done, 0);
}

TEST(Ipv6Socket, ClosingDuringTheRaceEndsEveryAttempt) {
    TScopedHosts Hosts({{"dual.test", {"::1", "127.0.0.1"}}});
    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);
    // Both connects are swallowed, so the race stays open until it is closed.
    Faulty.Fail(TWinsockCall::connect, WSAEWOULDBLOCK, 2);  // neither ever answers
    TWSocket Socket;
    int Connected = 0;
    Socket.OnSessionConnected = [&](TObject*, uint16_t) { ++Connected; };
    Socket.SetAddr("dual.test");
    Socket.SetPort("80");
    Socket.Connect();
    EXPECT_EQ(Socket.State(), wsConnecting);
    // The second connect starts only after the race's delay, so the test waits for both before
    // closing.
    ASSERT_TRUE(PumpUntil([&] { return Faulty.Calls(TWinsockCall::connect) == 2; }));
    Socket.Close();
    EXPECT_EQ(Socket.State(), wsClosed);
    // Closing is synchronous: the state is wsClosed at once, and both attempts' sockets are
    // closed.
    EXPECT_EQ(Faulty.Calls(TWinsockCall::closesocket), 2);
    // Pumping past one attempt delay would let any pending attempt timer fire; none must.
    PumpFor(TConnectRace::AttemptDelayMs + 50);
    EXPECT_EQ(Connected, 0);
    EXPECT_EQ(Faulty.Calls(TWinsockCall::connect), 2) << "no attempt starts after the close";
}

TEST(ConnectRace, Ipv6FirstThenTheFamiliesInTurn) {
    const auto Address = [](const std::string& Text) {
        TSocketAddress A;
        EXPECT_TRUE(ParseSocketAddress(Text, 0, &A)) << Text;
        return A;
    };
    const auto Order = [&](const std::vector<std::string>& Texts) {
        std::vector<TSocketAddress> In;
        for (const std::string& T : Texts) In.push_back(Address(T));
        std::vector<std::string> Out;
        // Interleave puts IPv6 first and then alternates families, keeping each family's own
        // order, with the longer family's extras at the end.
        for (const TSocketAddress& A : TConnectRace::Interleave(In)) Out.push_back(AddressText(A));
        return Out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(Order({"10.0.0.1", "10.0.0.2", "::a", "::b", "::c"}),
              (V{"::a", "10.0.0.1", "::b", "10.0.0.2", "::c"}));
    EXPECT_EQ(Order({"::a", "::b", "10.0.0.1"}), (V{"::a", "10.0.0.1", "::b"}));
    // A single family keeps its order unchanged.
    EXPECT_EQ(Order({"10.0.0.1", "10.0.0.2"}), (V{"10.0.0.1", "10.0.0.2"}));
    // A bracketed literal parses, and AddressText gives it bare.
    EXPECT_EQ(Order({"[::1]"}), (V{"::1"}));
}
