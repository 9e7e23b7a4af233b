/*
 * Tests the library's IPv6 side: streams over the IPv6 loopback, checks on address family and
 * length, the pton and ntop text forms, and getaddrinfo in blocking and asynchronous form.
 * Ipv6Test extends the loopback fixture with Open6, which records IPv6 sockets so TearDown closes
 * them. It also adds Lookup, which runs getaddrinfo and renders the result through Entries.
 * TScopedHosts supplies host names for one test, so answers do not depend on the machine. The
 * asynchronous test also swaps in its own resolver with SetHostResolver and restores the previous
 * one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "platform/LoopbackFixture.h"
#include "support/ScopedHosts.h"

namespace {
constexpr UINT WM_ADDRINFO_DONE = WM_USER + 3;

// With only the last byte set, the address is ::1; like LoopbackAddress, it takes the port in
// network order.
SOCKADDR_IN6 Loopback6(uint16_t PortNet) {
    SOCKADDR_IN6 A{};
    A.sin6_family = AF_INET6;
    A.sin6_port = PortNet;
    A.sin6_addr.Byte[15] = 1;
    return A;
}

const SOCKADDR* AsAddr6(const SOCKADDR_IN6& A) {
    return reinterpret_cast<const SOCKADDR*>(&A);
}

// "family address port" for each entry of a list, in its order.
std::vector<std::string> Entries(TWinsock& W, const ADDRINFOA* List) {
    // Each line holds the family number, the address text and the port in host order, e.g. "23 ::1
    // 8080" for an IPv6 entry. The family decides which record is copied out of ai_addr.
    std::vector<std::string> Out;
    for (; List; List = List->ai_next) {
        char Text[INET6_ADDRSTRLEN];
        uint16_t Port;
        if (List->ai_family == AF_INET6) {
            SOCKADDR_IN6 A;
            // The address is copied into a record of its own rather than read through a cast
            // pointer.
            std::memcpy(&A, List->ai_addr, sizeof A);
            W.inet_ntop(AF_INET6, &A.sin6_addr, Text, sizeof Text);
            Port = A.sin6_port;
        } else {
            SOCKADDR_IN A;
            std::memcpy(&A, List->ai_addr, sizeof A);
            W.inet_ntop(AF_INET, &A.sin_addr, Text, sizeof Text);
            Port = A.sin_port;
        }
        Out.push_back(std::to_string(List->ai_family) + " " + Text + " " +
                      std::to_string(TWinsock::ntohs(Port)));
    }
    return Out;
}

struct Ipv6Test : LoopbackTest {
    SOCKET Open6() {
        // No protocol info, group 0 and flags 0; nonzero flags are refused, as the family test
        // shows.
        const SOCKET S = W.WSASocketA(AF_INET6, SOCK_STREAM, 0, nullptr, 0, 0);
        EXPECT_NE(S, INVALID_SOCKET);
        Opened.push_back(S);
        return S;
    }
    // The lookup answers in the text form of Entries, or the error as "error N".
    std::vector<std::string> Lookup(const char* Node, const char* Service, int Family = AF_UNSPEC,
                                    int Flags = 0) {
        ADDRINFOA Hints{};
        Hints.ai_family = Family;
        Hints.ai_socktype = SOCK_STREAM;
        Hints.ai_flags = Flags;
        ADDRINFOA* List = nullptr;
        // On error the list must stay null; on success it is freed here, so no test has to free
        // it.
        const int Error = W.getaddrinfo(Node, Service, &Hints, &List);
        if (Error != 0) {
            EXPECT_EQ(List, nullptr);
            return {"error " + std::to_string(Error)};
        }
        std::vector<std::string> Out = Entries(W, List);
        W.freeaddrinfo(List);
        return Out;
    }
};
}  // namespace

TEST_F(Ipv6Test, StreamOverIpv6LoopbackWithItsAddresses) {
    const SOCKET L = Open6();
    const SOCKADDR_IN6 Any = Loopback6(0);
    ASSERT_EQ(W.bind(L, AsAddr6(Any), sizeof Any), 0);
    ASSERT_EQ(W.listen(L, 5), 0);
    ASSERT_EQ(W.WSAAsyncSelect(L, Log.Wnd(), WM_NOTIFY_TEST, FD_ACCEPT), 0);
    SOCKADDR_IN6 Local{};
    int Len = sizeof Local;
    ASSERT_EQ(W.getsockname(L, reinterpret_cast<SOCKADDR*>(&Local), &Len), 0);
    // 28 is the size of SOCKADDR_IN6, which is the length getsockname wrote back.
    EXPECT_EQ(Len, 28);
    EXPECT_EQ(Local.sin6_family, AF_INET6);
    EXPECT_EQ(Local.sin6_addr.Byte[15], 1);

    const SOCKET C = Open6();
    ASSERT_EQ(W.WSAAsyncSelect(C, Log.Wnd(), WM_NOTIFY_TEST, ClientEvents), 0);
    const SOCKADDR_IN6 To = Loopback6(Local.sin6_port);
    // As in ConnectedPair, WSAEWOULDBLOCK means the connect completes later with FD_CONNECT.
    if (W.connect(C, AsAddr6(To), sizeof To) != 0) {
        ASSERT_EQ(W.WSAGetLastError(), WSAEWOULDBLOCK);
    }
    EXPECT_EQ(WaitEvent(C, FD_CONNECT), 0);
    ASSERT_EQ(WaitEvent(L, FD_ACCEPT), 0);

    SOCKADDR_IN Small{};
    int SmallLen = sizeof Small;
    // The refused accept leaves the connection queued, since the next accept, with a large enough
    // record, succeeds.
    EXPECT_EQ(W.accept(L, reinterpret_cast<SOCKADDR*>(&Small), &SmallLen), INVALID_SOCKET)
        << "an IPv6 peer does not fit an IPv4 record";
    EXPECT_EQ(W.WSAGetLastError(), WSAEFAULT);
    SOCKADDR_IN6 Peer{};
    Len = sizeof Peer;
    const SOCKET A = W.accept(L, reinterpret_cast<SOCKADDR*>(&Peer), &Len);
    ASSERT_NE(A, INVALID_SOCKET);
    Opened.push_back(A);
    EXPECT_EQ(Peer.sin6_family, AF_INET6);
    EXPECT_NE(Peer.sin6_port, 0);

    // The data is sent before A is selected, and selecting afterwards still reports it with
    // FD_READ.
    ASSERT_EQ(W.send(C, "over six", 8, 0), 8);
    ASSERT_EQ(W.WSAAsyncSelect(A, Log.Wnd(), WM_NOTIFY_TEST, AcceptedEvents), 0);
    ASSERT_EQ(WaitEvent(A, FD_READ), 0);
    char Buf[16];
    ASSERT_EQ(W.recv(A, Buf, sizeof Buf, 0), 8);
    EXPECT_EQ(std::string(Buf, 8), "over six");
}

TEST_F(Ipv6Test, AddressesOfTheOtherFamilyOrTooShortAreRefused) {
    const SOCKET S = Open6();
    const SOCKADDR_IN V4 = LoopbackAddress(0);
    // An IPv4 record is too short for an IPv6 socket, so the bind fails with WSAEFAULT. With the
    // full length but the IPv4 family, the error is WSAEAFNOSUPPORT instead.
    EXPECT_EQ(W.bind(S, AsAddr(V4), sizeof V4), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEFAULT);
    SOCKADDR_IN6 Wrong = Loopback6(0);
    Wrong.sin6_family = AF_INET;
    EXPECT_EQ(W.bind(S, AsAddr6(Wrong), sizeof Wrong), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEAFNOSUPPORT);
    const SOCKET V4Socket = Open();
    const SOCKADDR_IN6 Six = Loopback6(0);
    // An IPv4 socket refuses an IPv6 address as one of the wrong family.
    EXPECT_EQ(W.connect(V4Socket, AsAddr6(Six), sizeof Six), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEAFNOSUPPORT);

    EXPECT_EQ(W.WSASocketA(99, SOCK_STREAM, 0, nullptr, 0, 0), INVALID_SOCKET);
    EXPECT_EQ(W.WSAGetLastError(), WSAEAFNOSUPPORT);
    // The last argument is the flags, and they must be 0 here.
    EXPECT_EQ(W.WSASocketA(AF_INET6, SOCK_STREAM, 0, nullptr, 0, 1), INVALID_SOCKET);
    EXPECT_EQ(W.WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(W.WSASocketA(AF_INET6, 5, 0, nullptr, 0, 0), INVALID_SOCKET);
    EXPECT_EQ(W.WSAGetLastError(), WSAESOCKTNOSUPPORT);
}

TEST_F(Ipv6Test, ARefusedIpv6ConnectionSaysSo) {
    const SOCKET L = Open6();
    const SOCKADDR_IN6 Any = Loopback6(0);
    ASSERT_EQ(W.bind(L, AsAddr6(Any), sizeof Any), 0);
    // This port was bound but never listened on, and its socket is closed below, so nothing
    // answers there.
    SOCKADDR_IN6 Free{};
    int Len = sizeof Free;
    ASSERT_EQ(W.getsockname(L, reinterpret_cast<SOCKADDR*>(&Free), &Len), 0);
    Close(L);
    const SOCKET C = Open6();
    ASSERT_EQ(W.WSAAsyncSelect(C, Log.Wnd(), WM_NOTIFY_TEST, ClientEvents), 0);
    const SOCKADDR_IN6 To = Loopback6(Free.sin6_port);
    if (W.connect(C, AsAddr6(To), sizeof To) == 0) FAIL() << "nothing listens there";
    const int Error = W.WSAGetLastError();
    // The refusal may come at once from connect or later as the error of FD_CONNECT; either way it
    // must be WSAECONNREFUSED.
    if (Error == WSAEWOULDBLOCK)
        EXPECT_EQ(WaitEvent(C, FD_CONNECT), WSAECONNREFUSED);
    else
        EXPECT_EQ(Error, WSAECONNREFUSED);
}

TEST_F(Ipv6Test, TextFormsOfBothFamilies) {
    struct TCase {
        int Family;
        const char* Text;
        int Parsed;
        const char* Formatted;
    };
    // Parsed is what inet_pton returns: 1 for valid text, 0 for invalid. Formatted, when set, is
    // what inet_ntop gives back for the parsed bytes, in lower case with the zero run shortened,
    // so 2001:DB8:0:0:0:0:0:1 becomes 2001:db8::1.
    const TCase Cases[] = {
        {AF_INET6, "::1", 1, "::1"},
        {AF_INET6, "2001:DB8:0:0:0:0:0:1", 1, "2001:db8::1"},
        {AF_INET6, "::ffff:192.0.2.1", 1, "::ffff:192.0.2.1"},
        {AF_INET6, "[::1]", 0, nullptr},
        {AF_INET6, "1::2::3", 0, nullptr},
        {AF_INET6, "127.0.0.1", 0, nullptr},
        {AF_INET, "192.0.2.1", 1, "192.0.2.1"},
        {AF_INET, "127.1", 0, nullptr},  // inet_addr's short forms are not text forms here
        {AF_INET, "::1", 0, nullptr},
    };
    for (const TCase& C : Cases) {
        uint8_t Bytes[16] = {};
        EXPECT_EQ(W.inet_pton(C.Family, C.Text, Bytes), C.Parsed) << C.Text;
        if (!C.Formatted) continue;
        char Text[INET6_ADDRSTRLEN];
        EXPECT_STREQ(W.inet_ntop(C.Family, Bytes, Text, sizeof Text), C.Formatted);
    }
    uint8_t Bytes[16] = {};
    // An unknown family gives -1 rather than 0 and sets the error.
    EXPECT_EQ(W.inet_pton(7, "::1", Bytes), -1);
    EXPECT_EQ(W.WSAGetLastError(), WSAEAFNOSUPPORT);
    char Small[2];
    EXPECT_EQ(W.inet_ntop(AF_INET6, Bytes, Small, sizeof Small), nullptr) << "\"::\" needs 3";
    EXPECT_EQ(W.WSAGetLastError(), WSAEINVAL);
}

TEST_F(Ipv6Test, GetAddrInfoGivesEveryAddressOfTheFamiliesAsked) {
    TScopedHosts Hosts({{"dual.test", {"::1", "127.0.0.1"}}, {"six.test", {"::1"}}});
    using V = std::vector<std::string>;
    // AF_UNSPEC returns every address, IPv6 first. A service name becomes its port (http gives
    // 80), and no service gives port 0.
    EXPECT_EQ(Lookup("dual.test", "8080"), (V{"23 ::1 8080", "2 127.0.0.1 8080"}));
    EXPECT_EQ(Lookup("dual.test", "http", AF_INET6), (V{"23 ::1 80"}));
    EXPECT_EQ(Lookup("dual.test", nullptr, AF_INET), (V{"2 127.0.0.1 0"}));
    // Asking for a family the name has no address in is answered like an unknown name, with the
    // same code.
    EXPECT_EQ(Lookup("six.test", "80", AF_INET), (V{"error 11001"}));
    EXPECT_EQ(Lookup("elsewhere.test", "80"), (V{"error 11001"}));
    // A numeric address needs no table entry and comes back as itself.
    EXPECT_EQ(Lookup("2001:db8::7", "443"), (V{"23 2001:db8::7 443"}));
    // AI_NUMERICHOST refuses to look up a name.
    EXPECT_EQ(Lookup("dual.test", "80", AF_UNSPEC, AI_NUMERICHOST), (V{"error 11001"}));
    // With no node, AI_PASSIVE gives the wildcard addresses of both families; without it, the
    // loopback addresses.
    EXPECT_EQ(Lookup(nullptr, "80", AF_UNSPEC, AI_PASSIVE), (V{"23 :: 80", "2 0.0.0.0 80"}));
    EXPECT_EQ(Lookup(nullptr, "80"), (V{"23 ::1 80", "2 127.0.0.1 80"}));
    // An unknown service name and a port beyond 65535 give the same error. An unknown family and
    // an unknown flag bit each give their own. No node together with no service fails like a name
    // not found.
    EXPECT_EQ(Lookup("dual.test", "no-such-service"), (V{"error 10109"}));
    EXPECT_EQ(Lookup("dual.test", "65536"), (V{"error 10109"}));
    EXPECT_EQ(Lookup("dual.test", "80", 99), (V{"error 10047"}));
    EXPECT_EQ(Lookup("dual.test", "80", AF_UNSPEC, 0x100), (V{"error 10022"}));
    EXPECT_EQ(Lookup(nullptr, nullptr), (V{"error 11001"}));

    ADDRINFOA Hints{};
    Hints.ai_flags = AI_CANONNAME;
    ADDRINFOA* List = nullptr;
    // These hints give no socket type; AI_CANONNAME puts the looked-up name on the first entry.
    ASSERT_EQ(W.getaddrinfo("six.test", nullptr, &Hints, &List), 0);
    ASSERT_NE(List, nullptr);
    EXPECT_STREQ(List->ai_canonname, "six.test");
    EXPECT_EQ(List->ai_addrlen, sizeof(SOCKADDR_IN6));
    W.freeaddrinfo(List);

    // The 1.1 look-up sees the IPv4 addresses alone.
    const HOSTENT* Entry = W.gethostbyname("dual.test");
    ASSERT_NE(Entry, nullptr);
    ASSERT_NE(Entry->h_addr_list[0], nullptr);
    EXPECT_EQ(Entry->h_addr_list[1], nullptr);
    // six.test has only an IPv6 address, so gethostbyname finds nothing.
    EXPECT_EQ(W.gethostbyname("six.test"), nullptr);
    EXPECT_EQ(W.WSAGetLastError(), WSAHOST_NOT_FOUND);
}

TEST_F(Ipv6Test, AsynchronousGetAddrInfoPostsItsListInTheCallersBuffer) {
    TScopedHosts Hosts({{"dual.test", {"::1", "127.0.0.1"}}});
    ADDRINFOA Hints{};
    Hints.ai_socktype = SOCK_STREAM;
    // The answer is built inside Buf as ADDRINFOA records, so Buf is aligned for them.
    alignas(ADDRINFOA) char Buf[MAXGETADDRINFOSTRUCT];
    // Pumps until a completion whose wParam is the task's handle is logged, then returns its
    // lParam, or -1 if none came.
    const auto Done = [&](HANDLE Task) {
        const WPARAM Id = reinterpret_cast<WPARAM>(Task);
        PumpUntil([&] { return !Log.For(WM_ADDRINFO_DONE, Id).empty(); });
        const auto Messages = Log.For(WM_ADDRINFO_DONE, Id);
        return Messages.empty() ? LPARAM{-1} : Messages.front().lParam;
    };

    HANDLE Task = W.WSAAsyncGetAddrInfo(Log.Wnd(), WM_ADDRINFO_DONE, "dual.test", "81", &Hints, Buf,
                                        sizeof Buf);
    ASSERT_NE(Task, nullptr);
    const LPARAM Found = Done(Task);
    // The error is in the high word of lParam. On success the low word, read with
    // WSAGETSELECTEVENT, is the size the answer took; it is used below as Needed.
    ASSERT_EQ(WSAGETASYNCERROR(Found), 0);
    EXPECT_EQ(Entries(W, reinterpret_cast<ADDRINFOA*>(Buf)),
              (std::vector<std::string>{"23 ::1 81", "2 127.0.0.1 81"}));

    // Too small a buffer: nothing of the answer, and the size it needs.
    const int Needed = WSAGETSELECTEVENT(Found);
    // With one byte less than Needed the answer does not fit: the error is WSAENOBUFS, and the low
    // word still gives Needed.
    Task = W.WSAAsyncGetAddrInfo(Log.Wnd(), WM_ADDRINFO_DONE, "dual.test", "81", &Hints, Buf,
                                 Needed - 1);
    const LPARAM Short = Done(Task);
    EXPECT_EQ(WSAGETASYNCERROR(Short), WSAENOBUFS);
    EXPECT_EQ(WSAGETSELECTEVENT(Short), Needed);

    // A null service and null hints are accepted; an unknown name completes with
    // WSAHOST_NOT_FOUND.
    Task = W.WSAAsyncGetAddrInfo(Log.Wnd(), WM_ADDRINFO_DONE, "nowhere.test", nullptr, nullptr, Buf,
                                 sizeof Buf);
    EXPECT_EQ(WSAGETASYNCERROR(Done(Task)), WSAHOST_NOT_FOUND);

    // A task cancelled while its resolver still works leaves no trace when it is done.
    std::promise<void> Open;
    std::shared_future<void> Opened = Open.get_future().share();
    // The resolver blocks until Open is set, so the task is still running when it is cancelled.
    // SetHostResolver returns the resolver it replaces; it is kept in Table and put back below.
    const THostResolver Table = SetHostResolver(
        [Opened](const std::string& Name, std::vector<Posix::TEndpoint>* Addresses,
                 std::string* Canonical) {
            Opened.wait();
            *Addresses = {Posix::TEndpoint::V4(0x0100007F, 0)};
            *Canonical = Name;
            return Posix::TLookup::Found;
        });
    // Fills Buf with a marker, so any write by the cancelled task would show in Buf[0].
    std::memset(Buf, 0x5A, sizeof Buf);
    Task = W.WSAAsyncGetAddrInfo(Log.Wnd(), WM_ADDRINFO_DONE, "gated.test", nullptr, nullptr, Buf,
                                 sizeof Buf);
    EXPECT_EQ(W.WSACancelAsyncRequest(Task), 0);
    Open.set_value();
    // Gives the released resolver time to finish, and any completion time to be logged, before the
    // checks.
    PumpFor(50);
    SetHostResolver(Table);
    EXPECT_TRUE(Log.For(WM_ADDRINFO_DONE, reinterpret_cast<WPARAM>(Task)).empty());
    EXPECT_EQ(Buf[0], 0x5A) << "nothing written";
}
