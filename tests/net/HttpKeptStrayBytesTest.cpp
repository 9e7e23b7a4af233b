// Servers that send a few bytes after a kept response's end, in a segment (or record) of their
// own a moment later: a second response nobody asked for, a stray CRLF, a body longer than its
// Content-Length. Whenever those bytes arrive before the next request goes out (while the
// connection is idle, or waiting unread in the socket or in the secure session's read-ahead),
// they must never be read as the next request's answer: each request gets exactly its own body,
// and each such connection is dropped for a new one.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "HttpFixture.h"
#include "TlsFixture.h"
#include "support/TlsPeer.h"

namespace {

std::string Length(const std::string& Body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Body.size()) + "\r\n\r\n" + Body;
}

const std::vector<std::string> Bodies = {"first body", "second body", "third body"};

struct TStray {
    const char* Name;
    std::string Bytes;
};
const TStray Strays[] = {
    {"a second response", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nstray"},
    {"a stray CRLF", "\r\n"},
    {"a body longer than its length", "+3 bytes"},
};

// What the test does between one request's end and the next request: turn the message loop (the
// bytes arrive while the connection is idle) or sleep without it (they wait unread until the
// next request is about to go out).
enum class TBetween { Pump, Sleep };

void WaitBetween(TBetween Between) {
    if (Between == TBetween::Pump)
        PumpFor(30);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

// Each request's body as it arrived, or its failure.
std::vector<std::string> FetchEach(THttpCli& Http, TMemoryStream& Body, const std::string& Url,
                                   TBetween Between) {
    std::vector<std::string> Got;
    for (size_t I = 0; I < Bodies.size(); ++I) {
        if (I > 0) WaitBetween(Between);
        Body.Clear();
        Http.SetURL(Url);
        const std::string Failure = GetFailure(Http);
        Got.push_back(Failure.empty() ? Body.Data() : "failed: " + Failure);
    }
    return Got;
}

}  // namespace

class HttpKeptStrayBytesTest : public HttpTest {
protected:
    HttpKeptStrayBytesTest() { Http.SetKeepAlive(true); }
};

TEST_F(HttpKeptStrayBytesTest, BytesAfterAResponseNeverAnswerTheNextRequest) {
    for (const TStray& Stray : Strays) {
        for (const unsigned PauseMs : {0u, 1u, 5u}) {
            for (const TBetween Between : {TBetween::Pump, TBetween::Sleep}) {
                SCOPED_TRACE(std::string(Stray.Name) + ", " + std::to_string(PauseMs) + " ms, " +
                             (Between == TBetween::Pump ? "pumping" : "sleeping"));
                TTestServer Own;
                for (const std::string& B : Bodies) {
                    TScript S;
                    S.Until = "\r\n\r\n";
                    S.Reply = {Length(B), Stray.Bytes};
                    S.Ending = TTestServer::KeepOpen;
                    S.PauseMs = PauseMs;
                    Own.AddScript(S);
                }
                EXPECT_EQ(FetchEach(Http, Body, UrlOf(Own, "/"), Between), Bodies);
                EXPECT_EQ(Own.Connections(), 3);
                Http.Abort();
            }
        }
    }
}

// A response on the kept connection that comes with no stray bytes still leaves it kept: the look
// before reuse takes nothing from a quiet connection.
TEST_F(HttpKeptStrayBytesTest, AQuietConnectionIsStillReused) {
    for (const TBetween Between : {TBetween::Pump, TBetween::Sleep}) {
        TTestServer Own;
        for (const std::string& B : Bodies)
            Own.AddScript(Reply(Length(B), {}, TTestServer::KeepOpen));
        EXPECT_EQ(FetchEach(Http, Body, UrlOf(Own, "/"), Between), Bodies);
        EXPECT_EQ(Own.Connections(), 1);
        Http.Abort();
    }
}

// The same over TLS 1.2 and 1.3, where the stray record may already sit in the session's
// read-ahead buffer when the response's last record is handed out, and no socket notification
// will tell of it.
class HttpsKeptStrayBytesTest : public TlsTest {};

TEST_F(HttpsKeptStrayBytesTest, RecordsAfterAResponseNeverAnswerTheNextRequest) {
    using P = TTlsPeer;
    for (const bool Tls12 : {true, false}) {
        for (const TStray& Stray : Strays) {
            for (const char* PauseUs : {"0", "200", "5000"}) {
                for (const TBetween Between : {TBetween::Pump, TBetween::Sleep}) {
                    SCOPED_TRACE(std::string(Tls12 ? "TLS 1.2, " : "TLS 1.3, ") + Stray.Name +
                                 ", " + PauseUs + " us, " +
                                 (Between == TBetween::Pump ? "pumping" : "sleeping"));
                    // Should the client send another request on a connection, its answer is a
                    // failure no test expects.
                    std::vector<P::TScript> Scripts;
                    for (const std::string& B : Bodies) {
                        P::TScript S{
                            {{P::Send, Length(B)},
                             {P::Pause, PauseUs},
                             {P::Send, Stray.Bytes},
                             {P::AwaitRequest, ""},
                             {P::Send, "HTTP/1.1 500 Reused\r\nContent-Length: 0\r\n\r\n"}}};
                        S.Tls12 = Tls12;
                        S.KeepOpen = true;
                        Scripts.push_back(S);
                    }
                    TTlsPeer Peer(Certs()->Good.Cert, Certs()->Good.Key, Scripts);
                    THttpCli Http;
                    TMemoryStream Body;
                    Http.SetTimeout(10);
                    Http.SetRcvdStream(&Body);
                    Http.SetKeepAlive(true);
                    const std::string Url =
                        "https://localhost:" + std::to_string(Peer.Port()) + "/doc";
                    EXPECT_EQ(FetchEach(Http, Body, Url, Between), Bodies);
                    EXPECT_EQ(Peer.Connections(), 3);
                    Http.Abort();
                }
            }
        }
    }
}

// A session ticket the server sends while the connection is idle is the protocol's own record, no
// byte of an answer: the connection is still reused.
TEST_F(HttpsKeptStrayBytesTest, ASessionTicketWhileIdleKeepsTheConnection) {
    using P = TTlsPeer;
    P::TScript S{{{P::Send, Length(Bodies[0])},
                  {P::Pause, "2000"},
                  {P::NewTicket, ""},
                  {P::AwaitRequest, ""},
                  {P::Send, Length(Bodies[1])}}};
    S.KeepOpen = true;
    TTlsPeer Peer(Certs()->Good.Cert, Certs()->Good.Key, {S});
    THttpCli Http;
    TMemoryStream Body;
    Http.SetTimeout(10);
    Http.SetRcvdStream(&Body);
    Http.SetKeepAlive(true);
    const std::string Url = "https://localhost:" + std::to_string(Peer.Port()) + "/doc";
    std::vector<std::string> Got;
    for (size_t I = 0; I < 2; ++I) {
        if (I > 0) WaitBetween(TBetween::Sleep);
        Body.Clear();
        Http.SetURL(Url);
        const std::string Failure = GetFailure(Http);
        Got.push_back(Failure.empty() ? Body.Data() : "failed: " + Failure);
    }
    EXPECT_EQ(Got, std::vector<std::string>(Bodies.begin(), Bodies.begin() + 2));
    EXPECT_EQ(Peer.Connections(), 1);
    EXPECT_EQ(Peer.Failure(), "");
    Http.Abort();
}
