/*
 * Tests the socket library against its 1.1 contract. It covers start-up versions and counts, the
 * per-thread last error, the codes failing calls report, option handling, dotted text forms, and
 * the service, protocol and host databases. Most tests use the loopback fixture, which starts the
 * library and closes what was opened. The start-up test calls Winsock() directly, so it needs the
 * library to be unstarted when it begins. The table test checks WinsockErrorOfErrno and
 * WinsockErrorOfLookup one value at a time.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/LoopbackFixture.h"
#include "platform/NetDatabase.h"
#include "platform/WinsockErrors.h"

TEST(WinsockStartup, VersionCheckCountAndNotInitialised) {
    // This test has no fixture, so the library starts out unstarted unless an earlier test left a
    // start-up unbalanced.
    TWinsock& W = Winsock();
    // Nothing works before start-up, and a clean-up without one fails the same way.
    EXPECT_EQ(W.socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(W.WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(W.WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(W.getservbyname("http", "tcp"), nullptr);
    EXPECT_EQ(W.WSAGetLastError(), WSANOTINITIALISED);

    WSADATA Data;
    // Versions below 1.1 are refused, whether the major or the minor number is too low.
    EXPECT_EQ(W.WSAStartup(MakeWord(1, 0), &Data), WSAVERNOTSUPPORTED);
    EXPECT_EQ(W.WSAStartup(MakeWord(0, 9), &Data), WSAVERNOTSUPPORTED);
    EXPECT_EQ(W.socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET)
        << "a refused start starts nothing";

    ASSERT_EQ(W.WSAStartup(MakeWord(1, 1), &Data), 0);
    // MakeWord(1, 1) yields 0x0101, with the major number in the low byte and the minor in the
    // high byte.
    EXPECT_EQ(Data.wVersion, 0x0101);
    EXPECT_EQ(Data.wHighVersion, 0x0101);
    EXPECT_GT(std::strlen(Data.szDescription), 0u);
    // A later version is answered with the one we have.
    ASSERT_EQ(W.WSAStartup(MakeWord(2, 2), &Data), 0);
    EXPECT_EQ(Data.wVersion, 0x0101);

    // Two start-ups need two clean-ups; sockets live until the last.
    const SOCKET S = W.socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(S, INVALID_SOCKET);
    // This clean-up balances only the second start-up, so the count is still one and S is still
    // open.
    EXPECT_EQ(W.WSACleanup(), 0);
    uint32_t Count;
    EXPECT_EQ(W.ioctlsocket(S, FIONREAD, &Count), 0) << "still started, still a socket";
    EXPECT_EQ(W.WSACleanup(), 0);
    // The count has reached zero, so the library answers as if it had never been started.
    EXPECT_EQ(W.closesocket(S), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSANOTINITIALISED);

    // The last clean-up closed what was left: a new start knows nothing of it.
    ASSERT_EQ(W.WSAStartup(MakeWord(1, 1), &Data), 0);
    EXPECT_EQ(W.closesocket(S), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(W.WSACleanup(), 0);
}

TEST(WinsockErrors, ErrnoValuesMapToWinsockCodes) {
    const std::pair<int, int> Table[] = {
        {EWOULDBLOCK, WSAEWOULDBLOCK},
        {EAGAIN, WSAEWOULDBLOCK},
        {EINPROGRESS, WSAEWOULDBLOCK},
        {ECONNREFUSED, WSAECONNREFUSED},
        {ECONNRESET, WSAECONNRESET},
        {ENOTCONN, WSAENOTCONN},
        {EADDRINUSE, WSAEADDRINUSE},
        {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
        {EINVAL, WSAEINVAL},
        {EBADF, WSAENOTSOCK},
        {ENOTSOCK, WSAENOTSOCK},
        {ETIMEDOUT, WSAETIMEDOUT},
        {EHOSTUNREACH, WSAEHOSTUNREACH},
        {ENETUNREACH, WSAENETUNREACH},
        {EMSGSIZE, WSAEMSGSIZE},
        {EACCES, WSAEACCES},
        {EMFILE, WSAEMFILE},
        {EAFNOSUPPORT, WSAEAFNOSUPPORT},
        {EISCONN, WSAEISCONN},
        {EALREADY, WSAEALREADY},
        {ECONNABORTED, WSAECONNABORTED},
        {ENOBUFS, WSAENOBUFS},
        {ENOPROTOOPT, WSAENOPROTOOPT},
        {EINTR, WSAEINTR},
        {0, 0},
    };
    // Several errno values share a code: EWOULDBLOCK, EAGAIN and EINPROGRESS all give
    // WSAEWOULDBLOCK, EBADF and ENOTSOCK both give WSAENOTSOCK, and 0 stays 0.
    for (const auto& [Errno, Code] : Table)
        EXPECT_EQ(WinsockErrorOfErrno(Errno), Code) << "errno " << Errno;

    // Each host look-up result has its own code, and Found maps to no error.
    EXPECT_EQ(WinsockErrorOfLookup(Posix::TLookup::Found), 0);
    EXPECT_EQ(WinsockErrorOfLookup(Posix::TLookup::NotFound), WSAHOST_NOT_FOUND);
    EXPECT_EQ(WinsockErrorOfLookup(Posix::TLookup::TryAgain), WSATRY_AGAIN);
    EXPECT_EQ(WinsockErrorOfLookup(Posix::TLookup::Failed), WSANO_RECOVERY);
}

TEST_F(LoopbackTest, LastErrorBelongsToTheThread) {
    W.WSASetLastError(WSAECONNRESET);
    int Other = -1;
    // A fresh thread starts with last error 0, and what it sets does not reach the test's thread.
    std::thread([&] {
        Other = W.WSAGetLastError();
        W.WSASetLastError(WSAETIMEDOUT);
    }).join();
    EXPECT_EQ(Other, 0);
    EXPECT_EQ(W.WSAGetLastError(), WSAECONNRESET);
}

TEST_F(LoopbackTest, CallsReportTheirFailures) {
    const SOCKET S = Open();
    char Buf[4];
    // A stream socket that was never connected can neither send nor receive.
    EXPECT_EQ(W.send(S, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAENOTCONN);
    EXPECT_EQ(W.recv(S, Buf, 4, 0), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAENOTCONN);
    uint32_t Arg;
    // 0x1234 is not a command the library accepts, so the call fails with WSAEINVAL.
    EXPECT_EQ(W.ioctlsocket(S, 0x1234, &Arg), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEINVAL);

    SOCKADDR_IN A = LoopbackAddress(0);
    // A family other than AF_INET is refused on this IPv4 socket with WSAEAFNOSUPPORT.
    A.sin_family = 23;
    EXPECT_EQ(W.bind(S, AsAddr(A), sizeof A), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEAFNOSUPPORT);
    A.sin_family = AF_INET;
    // Eight bytes are shorter than an IPv4 record, and that is reported as WSAEFAULT rather than
    // as a family error.
    EXPECT_EQ(W.bind(S, AsAddr(A), 8), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEFAULT);

    uint16_t Port;
    // The listener stays open in Opened, so its port is still taken when Second binds.
    Listener(&Port);
    const SOCKET Second = Open();
    const SOCKADDR_IN Taken = LoopbackAddress(Port);
    EXPECT_EQ(W.bind(Second, AsAddr(Taken), sizeof Taken), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEADDRINUSE);

    EXPECT_EQ(W.socket(AF_INET, 5, 0), INVALID_SOCKET);
    EXPECT_EQ(W.WSAGetLastError(), WSAESOCKTNOSUPPORT);
    EXPECT_EQ(W.socket(23, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(W.WSAGetLastError(), WSAEAFNOSUPPORT);
    // A value that no socket call handed out is not a socket.
    EXPECT_EQ(W.closesocket(0xDEAD0), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAENOTSOCK);
    // An event mask the library does not accept is refused as WSAEINVAL.
    EXPECT_EQ(W.WSAAsyncSelect(S, Log.Wnd(), WM_NOTIFY_TEST, 0x400), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEINVAL);
}

TEST_F(LoopbackTest, SocketOptionsTranslate) {
    const SOCKET S = Open();
    // Both -1 and 0 are accepted as int values for boolean options.
    const int True = -1, False = 0;
    const char* T = reinterpret_cast<const char*>(&True);
    EXPECT_EQ(W.setsockopt(S, SOL_SOCKET, SO_KEEPALIVE, T, sizeof True), 0);
    EXPECT_EQ(W.setsockopt(S, SOL_SOCKET, SO_REUSEADDR, T, sizeof True), 0);
    EXPECT_EQ(W.setsockopt(S, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&False),
                           sizeof False),
              0);
    const LINGER L{1, 5};
    EXPECT_EQ(W.setsockopt(S, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&L), sizeof L),
              0);
    // A length of 2 is shorter than the LINGER record, so the same option fails with WSAEFAULT.
    EXPECT_EQ(W.setsockopt(S, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&L), 2),
              SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEFAULT);
    // 0x1001 is not an option the library knows at SOL_SOCKET, which gives WSAENOPROTOOPT.
    EXPECT_EQ(W.setsockopt(S, SOL_SOCKET, 0x1001, T, sizeof True), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAENOPROTOOPT);
    // An unknown level gives WSAEINVAL instead.
    EXPECT_EQ(W.setsockopt(S, 77, SO_KEEPALIVE, T, sizeof True), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEINVAL);
}

TEST(InetText, DottedAddressForms) {
    TWinsock& W = Winsock();
    // Builds the value from its four bytes as they lie in memory, which is network order on any
    // host.
    const auto Net = [](uint8_t A, uint8_t B, uint8_t C, uint8_t D) {
        const uint8_t Bytes[4] = {A, B, C, D};
        uint32_t V;
        std::memcpy(&V, Bytes, 4);
        return V;
    };
    const std::pair<const char*, uint32_t> Table[] = {
        {"127.0.0.1", Net(127, 0, 0, 1)},
        {"10.0.0.1", Net(10, 0, 0, 1)},
        {"0.0.0.0", 0},
        {"1.2.3", Net(1, 2, 0, 3)},
        {"1.2.772", Net(1, 2, 3, 4)},
        {"1.65536", Net(1, 1, 0, 0)},
        {"16909060", Net(1, 2, 3, 4)},
        {"0x7f.1", Net(127, 0, 0, 1)},
        {"0177.0.0.01", Net(127, 0, 0, 1)},
        {"0XFF.0.0.0", Net(255, 0, 0, 0)},
        {"255.255.255.255", INADDR_NONE},
        {"", INADDR_NONE},
        {"localhost", INADDR_NONE},
        {"1.2.3.4.5", INADDR_NONE},
        {"256.0.0.1", INADDR_NONE},
        {"1.2.3.256", INADDR_NONE},
        {"1.2.65536", INADDR_NONE},
        {"08.1.1.1", INADDR_NONE},
        {"0x", INADDR_NONE},
        {"1..2", INADDR_NONE},
        {"1.2.3.", INADDR_NONE},
        {" 1.2.3.4", INADDR_NONE},
        {"1.2.3.4 ", INADDR_NONE},
        {"4294967296", INADDR_NONE},
        {"-1", INADDR_NONE},
    };
    for (const auto& [Text, Expected] : Table) EXPECT_EQ(W.inet_addr(Text), Expected) << Text;
    EXPECT_EQ(W.inet_addr(nullptr), INADDR_NONE);

    // The value INADDR_NONE still formats as the all-ones dotted address.
    EXPECT_STREQ(W.inet_ntoa(IN_ADDR{Net(192, 168, 1, 20)}), "192.168.1.20");
    EXPECT_STREQ(W.inet_ntoa(IN_ADDR{INADDR_NONE}), "255.255.255.255");
    EXPECT_STREQ(W.inet_ntoa(IN_ADDR{Net(10, 0, 0, 1)}), "10.0.0.1");
    const char* First = W.inet_ntoa(IN_ADDR{Net(1, 1, 1, 1)});
    std::string Other;
    // inet_ntoa's text belongs to the calling thread, so the other thread's call leaves First
    // unchanged.
    std::thread([&] { Other = W.inet_ntoa(IN_ADDR{Net(2, 2, 2, 2)}); }).join();
    EXPECT_STREQ(First, "1.1.1.1") << "each thread has its own text";
    EXPECT_EQ(Other, "2.2.2.2");
    // 80 is 0x0050, and with its two bytes swapped it reads 0x5000.
    EXPECT_EQ(TWinsock::htons(80), 0x5000);
    EXPECT_EQ(TWinsock::ntohs(0x5000), 80);
}

namespace {
// Runs each database test twice: once with the system's databases (true) and once with the
// built-in ones (false).
struct Databases : LoopbackTest, testing::WithParamInterface<bool> {
    void SetUp() override {
        LoopbackTest::SetUp();
        // The library is started before switching databases, and TearDown switches back before
        // cleaning up, so each step undoes the last one taken. Previous keeps whatever was chosen
        // before.
        Previous = UseSystemNetDatabases(GetParam());
    }
    void TearDown() override {
        UseSystemNetDatabases(Previous);
        LoopbackTest::TearDown();
    }
    bool Previous = true;
};
}  // namespace

TEST_P(Databases, ServicesAndProtocolsByName) {
    const SERVENT* Http = W.getservbyname("http", "tcp");
    ASSERT_NE(Http, nullptr);
    // s_port holds the network-order port in a short, so it is cast before being compared with
    // htons.
    EXPECT_EQ(static_cast<uint16_t>(Http->s_port), TWinsock::htons(80));
    EXPECT_STREQ(Http->s_name, "http");
    EXPECT_STREQ(Http->s_proto, "tcp");
    const std::pair<const char*, uint16_t> Services[] = {
        {"https", 443}, {"ftp", 21}, {"ftp-data", 20}, {"telnet", 23}, {"smtp", 25},  {"pop3", 110},
        {"nntp", 119},  {"echo", 7}, {"daytime", 13},  {"domain", 53}, {"finger", 79}};
    for (const auto& [Name, Port] : Services) {
        const SERVENT* E = W.getservbyname(Name, "tcp");
        ASSERT_NE(E, nullptr) << Name;
        EXPECT_EQ(static_cast<uint16_t>(E->s_port), TWinsock::htons(Port)) << Name;
    }
    // A null protocol matches an entry of any protocol.
    const SERVENT* AnyProto = W.getservbyname("domain", nullptr);
    ASSERT_NE(AnyProto, nullptr);
    EXPECT_EQ(static_cast<uint16_t>(AnyProto->s_port), TWinsock::htons(53));
    EXPECT_EQ(W.getservbyname("no-such-service", "tcp"), nullptr);
    EXPECT_EQ(W.WSAGetLastError(), WSANO_DATA);
    // An unknown protocol finds nothing even for a known service; only the null result is checked
    // here.
    EXPECT_EQ(W.getservbyname("http", "no-such-proto"), nullptr);

    const std::pair<const char*, int> Protocols[] = {
        {"udp", 17}, {"tcp", 6}, {"icmp", 1}, {"ip", 0}};
    for (const auto& [Name, Number] : Protocols) {
        const PROTOENT* P = W.getprotobyname(Name);
        ASSERT_NE(P, nullptr) << Name;
        EXPECT_EQ(P->p_proto, Number) << Name;
        EXPECT_STREQ(P->p_name, Name);
        // The alias list pointer is set even when there are no aliases, so it can be walked
        // without a null check.
        ASSERT_NE(P->p_aliases, nullptr);
    }
    EXPECT_EQ(W.getprotobyname("no-such-protocol"), nullptr);
    EXPECT_EQ(W.WSAGetLastError(), WSANO_DATA);
}

// The parameter names the two instances System and BuiltIn.
INSTANTIATE_TEST_SUITE_P(SystemOrBuiltIn, Databases, testing::Values(true, false),
                         [](const auto& Info) { return Info.param ? "System" : "BuiltIn"; });

TEST_F(LoopbackTest, BlockingHostLookup) {
    const HOSTENT* H = W.gethostbyname("localhost");
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(H->h_addrtype, AF_INET);
    EXPECT_EQ(H->h_length, 4);
    ASSERT_NE(H->h_addr_list[0], nullptr);
    uint32_t First;
    std::memcpy(&First, H->h_addr_list[0], 4);
    EXPECT_EQ(First, W.inet_addr("127.0.0.1"));

    // A dotted name is answered with exactly that one address, and its list ends after it.
    const HOSTENT* Dotted = W.gethostbyname("10.1.2.3");
    ASSERT_NE(Dotted, nullptr);
    std::memcpy(&First, Dotted->h_addr_list[0], 4);
    EXPECT_EQ(First, W.inet_addr("10.1.2.3"));
    EXPECT_EQ(Dotted->h_addr_list[1], nullptr);

    // The .invalid domain never resolves, so the look-up reports WSAHOST_NOT_FOUND.
    EXPECT_EQ(W.gethostbyname("no-such-host.invalid"), nullptr);
    EXPECT_EQ(W.WSAGetLastError(), WSAHOST_NOT_FOUND);
}
