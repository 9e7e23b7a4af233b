// The socket component's TLS over real peers: the states and events of a plain connection, a
// handshake's failure as a refused connection, TLS begun on a connection already made, and the
// close_notify that ends a session.
#include <gmock/gmock.h>

#include "SocketTestKit.h"
#include "TlsFixture.h"
#include "support/TlsPeer.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const TStrings PlainSequence = {"closed>opened", "opened>connecting", "connecting>connected",
                                "connected>closed"};

const std::string Reply = "HTTP/1.0 200 OK\r\n\r\nbody";

// A component that records its events and gathers what it receives.
struct TRecordedSocket {
    TRecordedSocket() {
        RecordStates(Socket, States);
        Socket.OnSessionConnected = [this](TObject*, uint16_t Error) {
            Events.push_back("connected " + std::to_string(Error));
            if (Error == 0 && !Request.empty()) Socket.SendStr(Request);
        };
        // The count is looked at here: the close that may follow in the same turn resets it.
        Socket.OnDataAvailable = [this](TObject*, uint16_t) {
            Got += ReceiveAll(Socket);
            ReadCounted = Socket.ReadCount();
        };
        Socket.OnSessionClosed = [this](TObject*, uint16_t Error) {
            Events.push_back("closed " + std::to_string(Error));
        };
    }
    void Connect(uint16_t Port, bool Tls) {
        Socket.SetTlsEnabled(Tls);
        Socket.SetTlsHostName("localhost");
        ConnectLoopback(Socket, std::to_string(Port));
    }
    // Before the socket, which records its own destruction into them.
    TStrings States, Events;
    std::string Request, Got;
    int64_t ReadCounted = 0;
    TWSocket Socket;
};

std::string GetRequest(const std::string& Path) {
    return "GET " + Path + " HTTP/1.0\r\nHost: localhost\r\n\r\n";
}

}  // namespace

using WSocketTlsTest = TlsTest;

TEST_F(WSocketTlsTest, ASecureConnectionGivesThePlainStatesAndEvents) {
    uint16_t TlsPort = 0, PlainPort = 0;
    const auto Secure = Serve(&Certs()->Good, TlsPort);
    const auto Plain = Serve(nullptr, PlainPort);
    ASSERT_TRUE(Secure && Plain);
    TRecordedSocket S, P;
    S.Request = P.Request = GetRequest("/doc.bin");
    S.Connect(TlsPort, true);
    P.Connect(PlainPort, false);
    EXPECT_EQ(S.Socket.State(), wsConnecting);
    ASSERT_TRUE(PumpUntil([&] { return S.Socket.State() == wsConnected; }));
    EXPECT_TRUE(S.Socket.TlsEstablished());
    ASSERT_TRUE(PumpUntil([&] {
        return S.Socket.State() == wsClosed && P.Socket.State() == wsClosed;
    }, 10000));
    EXPECT_GT(S.ReadCounted, 0);
    EXPECT_EQ(S.ReadCounted, static_cast<int64_t>(S.Got.size()));
    EXPECT_EQ(S.States, PlainSequence);
    EXPECT_EQ(S.States, P.States);
    EXPECT_EQ(S.Events, P.Events);
    EXPECT_EQ(S.Events, (TStrings{"connected 0", "closed 0"}));
    ASSERT_THAT(S.Got, StartsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(S.Got.substr(S.Got.find("\r\n\r\n") + 4) == Document());
    EXPECT_EQ(S.Socket.TlsFailure(), "");
}

TEST_F(WSocketTlsTest, AFailedHandshakeGivesTheEventsOfARefusedConnection) {
    uint16_t Port = 0;
    const auto Server = Serve(&Certs()->WrongHost, Port);
    ASSERT_TRUE(Server);
    TRecordedSocket S;
    S.Request = GetRequest("/doc.bin");
    S.Connect(Port, true);
    ASSERT_TRUE(PumpUntil([&] { return S.Socket.State() == wsClosed; }));
    PumpFor(50);
    EXPECT_EQ(S.States, PlainSequence);
    EXPECT_EQ(S.Events, (TStrings{"connected " + std::to_string(WSAECONNABORTED), "closed 0"}));
    EXPECT_THAT(S.Socket.TlsFailure(), HasSubstr("issued for another host name"));
    EXPECT_EQ(S.Got, "");
    // The next connection starts with no failure of its own.
    const auto Good = Serve(&Certs()->Good, Port);
    ASSERT_TRUE(Good);
    S.Events.clear();
    S.Connect(Port, true);
    ASSERT_TRUE(PumpUntil([&] { return !S.Events.empty(); }));
    EXPECT_EQ(S.Events.front(), "connected 0");
    EXPECT_EQ(S.Socket.TlsFailure(), "");
}

// A tunnel's way: a plain connection first, then TLS over it; the session is connected again
// once the handshake is done, and the state never leaves connected.
TEST_F(WSocketTlsTest, TlsBegunOnAConnectionAlreadyMadeConnectsTheSessionAgain) {
    uint16_t Port = 0;
    const auto Server = Serve(&Certs()->Good, Port);
    ASSERT_TRUE(Server);
    TRecordedSocket S;
    S.Connect(Port, false);
    ASSERT_TRUE(PumpUntil([&] { return S.Socket.State() == wsConnected; }));
    EXPECT_FALSE(S.Socket.TlsEstablished());
    S.Request = GetRequest("/doc.bin");
    S.Socket.StartTls();
    EXPECT_EQ(Raised([&] { S.Socket.StartTls(); }),
              "StartTls: The connection is secured already");
    ASSERT_TRUE(PumpUntil([&] { return S.Socket.State() == wsClosed; }, 10000));
    EXPECT_EQ(S.States, PlainSequence);
    EXPECT_EQ(S.Events, (TStrings{"connected 0", "connected 0", "closed 0"}));
    EXPECT_TRUE(S.Got.size() > Document().size() &&
                S.Got.substr(S.Got.size() - Document().size()) == Document());
    TWSocket Idle;
    EXPECT_EQ(Raised([&] { Idle.StartTls(); }), "StartTls: Socket is not connected");
}

// An end without close_notify between records is a plain end; a session that broke down closes
// the connection at once with an error, though the server keeps it open, and says why.
TEST_F(WSocketTlsTest, ASessionThatBreaksDownClosesWithAnErrorAndAnEndWithoutCloseNotifyDoesNot) {
    using P = TTlsPeer;
    struct TCase {
        P::TScript Script;
        TStrings Events;
        std::string Failure;
    } Cases[] = {
        {{{{P::Send, Reply}}}, {"connected 0", "closed 0"}, ""},
        {{{{P::Send, Reply}, {P::SendDamaged, "more"}}, false, false, true},
         {"connected 0", "closed " + std::to_string(WSAECONNABORTED)},
         "Secure connection to localhost failed: the secure session broke down (decryption "
         "failed or bad record mac)"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Failure);
        TTlsPeer Peer(Certs()->Good.Cert, Certs()->Good.Key, Case.Script);
        TRecordedSocket S;
        S.Request = GetRequest("/");
        S.Connect(Peer.Port(), true);
        ASSERT_TRUE(PumpUntil([&] { return S.Socket.State() == wsClosed; }, 5000));
        PumpFor(50);
        EXPECT_EQ(S.Events, Case.Events);
        EXPECT_EQ(S.States, PlainSequence);
        EXPECT_EQ(S.Got, Reply);
        EXPECT_EQ(S.Socket.TlsFailure(), Case.Failure);
    }
}

// python's ssl module tells an orderly end (close_notify) from a connection that only stopped.
TEST_F(WSocketTlsTest, CloseSendsCloseNotifyAndAbortDoesNot) {
    const std::string Python = FindProgram("python3");
    if (Python.empty()) GTEST_SKIP() << "python3 is not installed";
    static const char Script[] =
        "import socket, ssl, sys\n"
        "ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
        "ctx.load_cert_chain(sys.argv[2], sys.argv[3])\n"
        "s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
        "s.bind(('127.0.0.1', int(sys.argv[1]))); s.listen(2)\n"
        "while True:\n"
        "    c, _ = s.accept()\n"
        "    try:\n"
        "        t = ctx.wrap_socket(c, server_side=True, suppress_ragged_eofs=False)\n"
        "    except (OSError, ssl.SSLError):\n"
        "        continue\n"
        "    try:\n"
        "        while t.recv(100): pass\n"
        "        end = 'close_notify'\n"
        "    except (OSError, ssl.SSLError):\n"
        "        end = 'cut'\n"
        "    open(sys.argv[4], 'a').write(end + '\\n')\n"
        "    c.close()\n";
    const uint16_t Port = UnusedLoopbackPort();
    const std::filesystem::path Log = Dir() / "ends.txt";
    TChildProcess Server({Python, "-c", Script, std::to_string(Port),
                          Certs()->Good.Cert.string(), Certs()->Good.Key.string(), Log.string()});
    ASSERT_TRUE(Server.WaitForPort(Port));
    auto ReadLog = [&] {
        std::ifstream In(Log);
        return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    };
    for (const bool Graceful : {true, false}) {
        TRecordedSocket S;
        S.Connect(Port, true);
        ASSERT_TRUE(PumpUntil([&] { return S.Socket.State() == wsConnected; }));
        S.Socket.SendStr("hello");
        PumpFor(50);
        const std::string Before = ReadLog();
        if (Graceful)
            S.Socket.Close();
        else
            S.Socket.Abort();
        ASSERT_TRUE(PumpUntil([&] { return ReadLog() != Before; }));
        EXPECT_EQ(ReadLog().substr(Before.size()), Graceful ? "close_notify\n" : "cut\n");
    }
}

// A second connection to a server resumes the session of the first instead of a full handshake;
// a session is offered to the same name at the same address and port only. Offered under another
// name it would skip that name's certificate check, which must fail here.
TEST_F(WSocketTlsTest, ASecondConnectionToTheSameServerResumesItsSession) {
    uint16_t PortA = 0, PortB = 0;
    const auto A = Serve(&Certs()->Good, PortA);
    const auto B = Serve(&Certs()->Good, PortB);
    ASSERT_TRUE(A && B);
    const struct {
        const char* Name;
        uint16_t Port;
        bool Established, Resumed;
    } Cases[] = {{"localhost", PortA, true, false},         {"localhost", PortA, true, true},
                 {"elsewhere.example", PortA, false, false}, {"localhost", PortB, true, false},
                 {"localhost", PortA, true, true},          {"localhost", PortB, true, true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Name) + (C.Port == PortA ? " at A" : " at B"));
        TRecordedSocket S;
        S.Request = GetRequest("/doc.bin");
        S.Socket.SetTlsEnabled(true);
        S.Socket.SetTlsHostName(C.Name);
        ConnectLoopback(S.Socket, std::to_string(C.Port));
        bool Established = false, Resumed = false;
        S.Socket.OnSessionConnected = [&](TObject*, uint16_t Error) {
            Established = Error == 0 && S.Socket.TlsEstablished();
            Resumed = S.Socket.TlsResumed();
            if (Error == 0) S.Socket.SendStr(S.Request);
        };
        // Read to the end, so that a ticket sent after the handshake has arrived.
        ASSERT_TRUE(PumpUntil([&] { return S.Socket.State() == wsClosed; }, 10000));
        EXPECT_EQ(Established, C.Established) << S.Socket.TlsFailure();
        EXPECT_EQ(Resumed, C.Resumed);
        if (!C.Established) {
            EXPECT_THAT(S.Socket.TlsFailure(), HasSubstr("another host name"));
        }
    }
}
