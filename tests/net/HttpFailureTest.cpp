/*
 * Checks how the HTTP client ends requests that fail, against the fixture's scripted loopback
 * server or a Winsock layer made to fail on purpose. Each test checks the status code, the reason
 * phrase, the error passed to OnRequestDone and the component's state afterwards. Synchronous
 * failures are read through GetFailure as "<code> <message>". Asynchronous ones are run by
 * RunAsync or by pumping the message loop until DoneCount grows. Most tests end with
 * ExpectReadyFor, so a failure that leaves the component busy or half-reset makes one more
 * ordinary request fail.
 */
#include <gmock/gmock.h>

#include <chrono>

#include "HttpFixture.h"
#include "net/WSocket.h"
#include "support/FaultyWinsock.h"

namespace {

// Queues a 200 reply and runs a plain Get of /next. The script must be queued before the Get,
// because the server answers each connection with its next script.
void ExpectReadyFor(THttpCli& Http, TTestServer& Server) {
    Server.AddScript(Reply("HTTP/1.0 200 OK\r\n\r\nnext"));
    Http.SetURL(UrlOf(Server, "/next"));
    EXPECT_EQ(GetFailure(Http), "");
    EXPECT_EQ(Http.StatusCode(), 200);
}

}  // namespace

// The .invalid domain never resolves, so the lookup itself fails. That failure shows only as
// status 404 and the reason phrase, while the Error of OnRequestDone stays 0.
TEST_F(HttpTest, UnknownHostFailsWithTheResolveReason) {
    Http.SetURL("http://no-such-host.invalid/x");
    RunAsync(httpGet);
    EXPECT_EQ(Http.StatusCode(), 404);
    EXPECT_EQ(Http.ReasonPhrase(), "can't resolve hostname to IP address");
    EXPECT_EQ(DoneError, 0);
    EXPECT_EQ(GetFailure(Http), "404 can't resolve hostname to IP address");
}

// 10061 is the Winsock connection-refused code. The reason is the system's text with "(Error
// #10061)" appended, and DoneCount checks that exactly one completion was reported.
TEST_F(HttpTest, RefusedConnectionFailsWithTheSocketErrorText) {
    Http.SetURL("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/");
    RunAsync(httpGet);
    EXPECT_EQ(Http.StatusCode(), 404);
    EXPECT_EQ(Http.ReasonPhrase(), SocketErrorText(10061) + " (Error #10061)");
    EXPECT_EQ(DoneError, 0);
    EXPECT_EQ(DoneCount, 1);
    ExpectReadyFor(Http, Server);
}

// With connect made to fail with WSAENETUNREACH (10051), the code reaches OnRequestDone's Error as
// well as the reason phrase, unlike the refused connection above.
TEST_F(HttpTest, AConnectThatRaisesReportsTheSocketsLastError) {
    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);
    Faulty.Fail(TWinsockCall::connect, WSAENETUNREACH);
    Http.SetURL(UrlOf(Server, "/"));
    RunAsync(httpGet);
    EXPECT_EQ(Http.StatusCode(), 404);
    EXPECT_EQ(Http.ReasonPhrase(),
              "can't connect: " + SocketErrorText(WSAENETUNREACH) + " (Error #10051)");
    EXPECT_EQ(DoneError, WSAENETUNREACH);
    ExpectReadyFor(Http, Server);
}

TEST_F(HttpTest, APortThatIsNoPortNumberIsRefusedBeforeAnyConnection) {
    // The socket would wrap a large port (74267 is 8731) and look letters up as a service name.
    const std::string Ports[] = {"74267", "65536", "0", "-1", "+80", "8o", "http", "no-such-service"};
    // Out-of-range numbers, signs, stray letters and service names all fail with the same reason,
    // with DoneError 0 and no connection.
    for (const auto& Port : Ports) {
        Http.SetURL("http://127.0.0.1:" + Port + "/");
        RunAsync(httpGet);
        EXPECT_EQ(Http.ReasonPhrase(), "Invalid port number (" + Port + ")");
        EXPECT_EQ(Http.StatusCode(), 404);
        EXPECT_EQ(DoneError, 0);
    }
    // The proxy's port too, where the URL of the proxy names none.
    Http.SetProxy("127.0.0.1");
    // The proxy host here names no port, so the port set apart from it is checked the same way.
    Http.SetProxyPort("99999");
    Http.SetURL(UrlOf(Server, "/"));
    EXPECT_EQ(GetFailure(Http), "404 Invalid port number (99999)");
    // The proxy is cleared so that ExpectReadyFor goes straight to the server; Connections() of 0
    // shows that no attempt reached it.
    Http.SetProxy("");
    EXPECT_EQ(Server.Connections(), 0);
    ExpectReadyFor(Http, Server);
}

TEST_F(HttpTest, ALookupThatCannotStartLeavesTheComponentReady) {
    // With no host, DoRequestAsync throws at once instead of reporting through OnRequestDone. It
    // must still leave httpReady and StatusCode 0 so the next request is accepted.
    Http.SetURL("http:///nohost");  // no host name at all
    EXPECT_THROW(Http.DoRequestAsync(httpGet), ESocketException);
    EXPECT_EQ(Http.State(), httpReady);
    EXPECT_EQ(Http.StatusCode(), 0);
    ExpectReadyFor(Http, Server);

    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);
    // A lookup that cannot even be started makes Get throw the socket exception, and again the
    // state returns to httpReady.
    Faulty.Fail(TWinsockCall::WSAAsyncGetHostByName, WSAENOBUFS);
    Http.SetURL("http://localhost/");
    EXPECT_THROW(Http.Get(), ESocketException);
    EXPECT_EQ(Http.State(), httpReady);
    ExpectReadyFor(Http, Server);
}

TEST_F(HttpTest, AbortDuringTheLookupEndsTheRequestWithoutWaiting) {
    Http.SetURL("http://no-such-host.invalid/x");
    Http.DoRequestAsync(httpGet);
    ASSERT_EQ(Http.State(), httpDnsLookup);
    // Abort only moves the state to httpAborting; the completion arrives later from the message
    // loop.
    Http.Abort();
    EXPECT_EQ(Http.State(), httpAborting);
    ASSERT_TRUE(PumpUntil([&] { return DoneCount > 0; }));
    EXPECT_EQ(Http.StatusCode(), 404);
    EXPECT_EQ(Http.ReasonPhrase(), "Connection aborted on request");
    EXPECT_EQ(DoneError, 3);
    // Pumping lets a lookup answer that arrives late be delivered; a single completion and an
    // unchanged reason show that it is ignored.
    PumpFor(50);  // a late lookup result changes nothing
    EXPECT_EQ(DoneCount, 1);
    EXPECT_EQ(Http.ReasonPhrase(), "Connection aborted on request");
}

TEST_F(HttpTest, AbortDuringTheBodyMakesGetRaise) {
    // AwaitPeerClose keeps the connection open, so only the abort can end this body.
    Server.AddScript(Reply("HTTP/1.0 200 OK\r\n\r\npart", {}, TTestServer::AwaitPeerClose));
    Http.SetURL(UrlOf(Server, "/"));
    RecordEvents(Http);
    // Aborting from inside OnDocData still raises DocEnd once, and the bytes already delivered
    // stay in Body.
    Http.OnDocData = [&](TObject*, const void*, int32_t) { Http.Abort(); };
    EXPECT_EQ(GetFailure(Http), "404 Connection aborted on request");
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "DocEnd"), 1);
    EXPECT_EQ(Body.Data(), "part");
    Http.OnDocData = nullptr;
    ExpectReadyFor(Http, Server);
}

TEST_F(HttpTest, AbortWhenIdleDoesNothing) {
    RecordEvents(Http);
    // An abort with no request in progress raises no event and leaves the status untouched.
    Http.Abort();
    PumpFor(20);
    EXPECT_TRUE(Events.empty());
    EXPECT_EQ(Http.State(), httpReady);
    EXPECT_EQ(Http.StatusCode(), 0);
}

TEST_F(HttpTest, ASecondGetFromAHandlerIsRefusedAndTheFirstGoesOn) {
    Server.AddScript(Reply("HTTP/1.0 200 OK\r\n\r\nbody"));
    Http.SetURL(UrlOf(Server, "/"));
    std::string Refusal;
    // This Get runs while the outer request is between its header and its body. It is refused with
    // code 1, and the outer request still completes over its single connection.
    Http.OnDocBegin = [&](TObject*) { Refusal = GetFailure(Http); };
    EXPECT_EQ(GetFailure(Http), "");
    EXPECT_EQ(Refusal, "1 HTTP component is busy");
    EXPECT_EQ(Body.Data(), "body");
    EXPECT_EQ(Server.Connections(), 1);
}

TEST_F(HttpTest, MalformedResponsesEndAsLocalFailures) {
    const std::pair<std::string, std::string> Cases[] = {
        {"HTTP/1.0 2x0 OK\r\n\r\nbody", "404 Invalid HTTP response: invalid status code"},
        {"HTTP/1.0\r\n\r\nbody", "404 Invalid HTTP response: invalid status code"},
        {"HTTP/1.0 200 OK\r\nX-Long: " + std::string(9000, 'a') + "\r\n\r\nbody",
         "404 HTTP header line too long"},
    };
    for (const auto& [Response, Failure] : Cases) {
        // A fresh client for each case, not passed through Attach, so nothing left by the previous
        // malformed response carries over.
        THttpCli H;
        Server.AddScript(Reply(Response, {}, TTestServer::AwaitPeerClose));  // the client ends it
        H.SetURL(UrlOf(Server, "/"));
        EXPECT_EQ(GetFailure(H), Failure);
        ExpectReadyFor(H, Server);
    }
}

TEST_F(HttpTest, AHeaderThatNeverEndsIsCutOffAtItsLimit) {
    // Short lines keep the connection busy, so no timeout would ever end this header.
    std::string Response = "HTTP/1.0 200 OK\r\n";
    // Each added line is 8 + 90 + 2 = 100 bytes, and lines are added until the header passes
    // MaxHeaderBytes.
    while (Response.size() <= static_cast<size_t>(THttpCli::MaxHeaderBytes))
        Response += "X-More: " + std::string(90, 'm') + "\r\n";
    Server.AddScript(Reply(Response, {}, TTestServer::AwaitPeerClose));
    Http.SetURL(UrlOf(Server, "/"));
    EXPECT_EQ(GetFailure(Http), "404 HTTP header too long");
    // With 100-byte lines, the header kept can hold at most MaxHeaderBytes / 100 + 1 lines; a
    // limit of 8192, for instance, allows 82.
    EXPECT_LE(Http.RcvdHeader().Count(), THttpCli::MaxHeaderBytes / 100 + 1);
    ExpectReadyFor(Http, Server);
}

TEST_F(HttpTest, AContentLengthThatIsNoNumberFailsTheResponse) {
    Server.AddScript(Reply("HTTP/1.0 200 OK\r\nContent-Length: many\r\n\r\nbody"));
    Http.SetURL(UrlOf(Server, "/"));
    EXPECT_EQ(GetFailure(Http), "404 Invalid HTTP response: Content-Length is no length (many)");
    // A failed length leaves ContentLength at 0 and delivers no body bytes.
    EXPECT_EQ(Http.ContentLength(), 0);
    EXPECT_EQ(Body.Data(), "");
}

TEST_F(HttpTest, ASilentServerTimesOut) {
    // First a server that sends nothing, then one that stops partway through the body; both must
    // end with the timeout.
    for (const std::string Sent : {"", "HTTP/1.0 200 OK\r\n\r\npart"}) {
        THttpCli H;
        H.SetTimeout(1);
        Server.AddScript(Reply(Sent, {}, TTestServer::AwaitPeerClose));
        H.SetURL(UrlOf(Server, "/"));
        const auto Start = std::chrono::steady_clock::now();
        EXPECT_EQ(GetFailure(H), "404 Connection timed out") << Sent;
        // A one-second timeout is accepted from 900 ms on, since timers may fire slightly early.
        EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(900));
        ExpectReadyFor(H, Server);
    }
}

TEST_F(HttpTest, AnExceptionFromAHandlerLeavesGetWithTheComponentReady) {
    Server.AddScript(Reply("HTTP/1.0 200 OK\r\n\r\npart", {}, TTestServer::AwaitPeerClose));
    Http.SetURL(UrlOf(Server, "/doc.txt"));
    // The handler's own exception leaves Get as it is, not as an EHttpException, and the component
    // must still be ready afterwards.
    Http.OnDocBegin = [](TObject*) { throw Exception("Cannot create file doc.txt"); };
    try {
        Http.Get();
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Cannot create file doc.txt");
    }
    EXPECT_EQ(Http.State(), httpReady);
    Http.OnDocBegin = nullptr;
    ExpectReadyFor(Http, Server);
}

TEST_F(HttpTest, AFailingHandlerOfAnAsynchronousRequestEndsItAndReachesTheErrorPath) {
    Server.AddScript(Reply("HTTP/1.0 200 OK\r\n\r\npart", {}, TTestServer::AwaitPeerClose));
    Http.SetURL(UrlOf(Server, "/doc.txt"));
    RecordEvents(Http);
    Http.OnDocBegin = [](TObject*) { throw Exception("Cannot create file doc.txt"); };
    Http.DoRequestAsync(httpGet);
    // With no Get waiting, the exception leaves message processing as any handler's would.
    std::string Escaped;
    try {
        // With no Get waiting, the handler's exception comes out of the pump. That can happen
        // before OnRequestDone, so the second PumpUntil waits for the completion.
        PumpUntil([&] { return DoneCount > 0; }, 5000);
    } catch (const Exception& E) {
        Escaped = E.Message();
    }
    ASSERT_TRUE(PumpUntil([&] { return DoneCount > 0; }));
    EXPECT_EQ(Escaped, "Cannot create file doc.txt");
    // The request ends with HandlerFailedError and the exception's message as its reason, and the
    // throw in OnDocBegin keeps any body from being written.
    EXPECT_EQ(DoneError, THttpCli::HandlerFailedError);
    EXPECT_EQ(Http.StatusCode(), 404);
    EXPECT_EQ(Http.ReasonPhrase(), "Cannot create file doc.txt");
    EXPECT_EQ(Body.Data(), "");
    EXPECT_EQ(DoneCount, 1);
    Http.OnDocBegin = nullptr;
    ExpectReadyFor(Http, Server);
}

TEST_F(HttpTest, AResponseCutShortIsAFailureThatSaysWhatHappened) {
    const std::string Big(300000, 'x');
    const struct {
        const char* What;
        TScript Script;
        std::string Failure;  // a pattern: how much a reset lets through varies
    } Cases[] = {
        {"reset in the body",
         Reply("HTTP/1.0 200 OK\r\nContent-Length: 1000000\r\n\r\n" + Big, {},
               TTestServer::ResetAfterReply),
         "404 Connection reset after [0-9]+ bytes"},
        {"reset in a body of no announced length",
         Reply("HTTP/1.0 200 OK\r\n\r\n" + Big, {}, TTestServer::ResetAfterReply),
         "404 Connection reset after [0-9]+ bytes"},
        {"closed before the announced length",
         Reply("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n" + Big.substr(0, 14)),
         "404 Connection closed after 14 of 100000 bytes"},
        {"reset before any reply", Reply("", {}, TTestServer::ResetAfterReply),
         "404 Connection reset before the end of the response header"},
        {"closed inside the header", Reply("HTTP/1.0 200 OK\r\nContent-Ty"),
         "404 Connection closed before the end of the response header"},
        {"closed before any byte", Reply(""),
         "404 Connection closed before the end of the response header"},
    };
    // Each case gets its own client and stream, so counts from earlier cases cannot leak into the
    // message. "14 of 100000" compares the bytes received with the announced length.
    for (const auto& C : Cases) {
        THttpCli H;
        TMemoryStream Got;
        H.SetRcvdStream(&Got);
        Server.AddScript(C.Script);
        H.SetURL(UrlOf(Server, "/list.ini"));
        EXPECT_THAT(GetFailure(H), testing::MatchesRegex(C.Failure)) << C.What;
        ExpectReadyFor(H, Server);
    }
}

TEST_F(HttpTest, WholeResponsesOfEveryKindStaySuccesses) {
    const std::pair<const char*, std::string> Cases[] = {
        {"exactly the announced length", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nbody"},
        {"more than announced", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nbody"},
        {"no length, ended by the close", "HTTP/1.0 200 OK\r\n\r\nbody"},
        {"a 304 announces the length it does not send",
         "HTTP/1.0 304 Not Modified\r\nContent-Length: 900\r\n\r\n"},
    };
    // The fixture's client is reused across cases, so each success also shows that the previous
    // one left it ready.
    for (const auto& [What, Response] : Cases) {
        Server.AddScript(Reply(Response));
        Http.SetURL(UrlOf(Server, "/"));
        EXPECT_EQ(GetFailure(Http), "") << What;
    }
}

TEST_F(HttpTest, AContentLengthPast32BitsIsReadAsItIs) {
    // 3000000000 does not fit a signed 32-bit integer; both ContentLength and the failure message
    // must keep the full value.
    Server.AddScript(Reply("HTTP/1.0 200 OK\r\nContent-Length: 3000000000\r\n\r\nbody"));
    Http.SetURL(UrlOf(Server, "/big.iso"));
    EXPECT_EQ(GetFailure(Http), "404 Connection closed after 4 of 3000000000 bytes");
    EXPECT_EQ(Http.ContentLength(), 3000000000);
    EXPECT_EQ(Http.RcvdCount(), 4);
}

TEST_F(HttpTest, BinaryGarbageInPlaceOfAHeaderFails) {
    // The length 15 is passed explicitly because the literal's fifth byte is a zero, which would
    // otherwise end the string there.
    Server.AddScript(Reply(std::string("\x89PNG\0\x1a\x0a\x0a\x01\x02 body", 15)));
    Http.SetURL(UrlOf(Server, "/list.ini"));
    EXPECT_EQ(GetFailure(Http), "404 Invalid HTTP response (a zero byte in its header)");
    EXPECT_EQ(Body.Data(), "");
    ExpectReadyFor(Http, Server);
}
