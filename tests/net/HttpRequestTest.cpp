/*
 * Checks the bytes of the requests THttpCli sends and the events that go with them. This covers
 * the fixed order of GET header lines for each option, directly and through a proxy, URL
 * credentials that apply to one request only, and POST bodies sent from the stream's position in
 * bounded chunks. It also covers usage errors raised before any connection and the two flags that
 * tell an unreachable server from one that answered. Expected bytes are built with RequestBytes,
 * and WithPort fills in the "<port>" markers with each case's own server port.
 */
#include <functional>

#include "HttpFixture.h"

namespace {

const std::string Ok = "HTTP/1.0 200 OK\r\n\r\nbody";

// Setup configures a fresh client given that case's server port. Lines are the expected request
// lines in order, with "<port>" standing for that port.
struct RequestCase {
    const char* What;
    std::function<void(THttpCli&, uint16_t Port)> Setup;
    std::vector<std::string> Lines;
};

}  // namespace

TEST_F(HttpTest, RequestHeaderLinesInTheirFixedOrder) {
    const RequestCase Cases[] = {
        {"plain GET",
         [](THttpCli& H, uint16_t Port) {
             H.SetURL("http://127.0.0.1:" + std::to_string(Port) + "/dir/file.htm");
         },
         {"GET /dir/file.htm HTTP/1.0", "Host: 127.0.0.1:<port>"}},
        {"no path",
         [](THttpCli& H, uint16_t Port) { H.SetURL("http://127.0.0.1:" + std::to_string(Port)); },
         {"GET / HTTP/1.0", "Host: 127.0.0.1:<port>"}},
        {"credentials in the URL",
         [](THttpCli& H, uint16_t Port) {
             // The password itself holds a colon. The user ends at the first colon, so the whole
             // rest, "pa:ss", is the password that goes into the Basic credentials.
             H.SetURL("http://user:pa:ss@127.0.0.1:" + std::to_string(Port) + "/x");
         },
         {"GET /x HTTP/1.0", "Host: 127.0.0.1:<port>", "Authorization: Basic dXNlcjpwYTpzcw=="}},
        {"every optional line",
         [](THttpCli& H, uint16_t Port) {
             H.SetURL("http://127.0.0.1:" + std::to_string(Port) + "/q?a=1");
             H.SetSender("me@club.example");
             H.SetReference("http://club.example/");
             H.SetAgent("Kelvara");
             H.SetNoCache(true);
             // The day count is formatted as FormatHttpDate does, with " GMT" added.
             H.SetModifiedSince(36526);
             H.SetIfNoneMatch("\"v1\"");
             // A username with no password still yields an Authorization line.
             H.SetUsername("u");
             H.SetCookie("k=v");
             // A proxy username has no effect when no proxy is set: no Proxy-Authorization line is
             // sent.
             H.SetProxyUsername("ignored without a proxy");
         },
         {"GET /q?a=1 HTTP/1.0", "From: me@club.example", "Referer: http://club.example/",
          "User-Agent: Kelvara", "Host: 127.0.0.1:<port>", "Pragma: no-cache",
          "If-Modified-Since: Sat, 01 Jan 2000 00:00:00 GMT", "If-None-Match: \"v1\"",
          "Authorization: Basic dTo=", "Cookie: k=v"}},
        {"proxy with host and port",
         [](THttpCli& H, uint16_t Port) {
             H.SetURL("http://origin.invalid:8080/a/b.htm");
             // The connection reaches S, so the port written in the proxy string wins over the
             // ProxyPort set next. The credentials written into the proxy string add no line.
             H.SetProxy("pu:pp@127.0.0.1:" + std::to_string(Port));
             H.SetProxyPort("1");
         },
         // A port other than 80 is part of the server's name, in the target and the Host line.
         {"GET http://origin.invalid:8080/a/b.htm HTTP/1.0", "Host: origin.invalid:8080"}},
        {"proxy by bare host, on ProxyPort, with credentials",
         [](THttpCli& H, uint16_t Port) {
             H.SetURL("origin.invalid/x");
             H.SetProxy("127.0.0.1");
             H.SetProxyPort(std::to_string(Port));
             H.SetProxyUsername("pu");
             // Proxy credentials set through their own setters do produce a Proxy-Authorization
             // line, placed after Host here.
             H.SetProxyPassword("pp");
         },
         {"GET http://origin.invalid/x HTTP/1.0", "Host: origin.invalid",
          "Proxy-Authorization: Basic cHU6cHA="}},
    };
    for (const auto& C : Cases) {
        TTestServer S;
        S.AddScript(Reply(Ok));
        THttpCli H;
        C.Setup(H, S.Port());
        EXPECT_EQ(GetFailure(H), "") << C.What;
        ASSERT_EQ(S.Connections(), 1) << C.What;
        // The comparison is on the exact bytes, so any extra or reordered line fails the case.
        EXPECT_EQ(S.Received(0), RequestBytes(WithPort(C.Lines, S.Port()))) << C.What;
    }
}

// A URL's user and password are its request's alone: they do not become the client's Username
// and Password, so neither a later request nor a client copying the settings sends them.
TEST_F(HttpTest, UrlCredentialsAreTheirRequestsAlone) {
    Server.AddScript(Reply(Ok));
    Server.AddScript(Reply(Ok));
    // Two scripts are queued because the two Gets each open a connection.
    Http.SetURL("http://user:pw@127.0.0.1:" + std::to_string(Server.Port()) + "/x");
    Http.Get();
    EXPECT_EQ(Http.Username(), "");
    EXPECT_EQ(Http.Password(), "");
    Http.SetURL(UrlOf(Server, "/y"));
    Http.Get();
    EXPECT_EQ(Server.Received(0), RequestBytes({"GET /x HTTP/1.0", LoopbackHost(Server),
                                                "Authorization: Basic dXNlcjpwdw=="}));
    // The second request carries no Authorization, so the URL's credentials did not stay on the
    // client.
    EXPECT_EQ(Server.Received(1), RequestBytes({"GET /y HTTP/1.0", LoopbackHost(Server)}));
}

TEST_F(HttpTest, CommandsReportEveryLineWithHeaderEndBeforeTheBlankOne) {
    Server.AddScript(Reply("HTTP/1.0 204 No Content\r\n\r\n"));
    Http.SetURL(UrlOf(Server, "/c"));
    RecordEvents(Http);
    // HEAD runs through RunAsync, which records DoneType and DoneError. The 204 has no body, so no
    // document events appear.
    RunAsync(httpHead);
    const std::vector<std::string> Want = {"State notConnected",
                                           "State dnsLookup",
                                           "State notConnected",
                                           "State waitingHeader",
                                           "HeaderBegin",
                                           "Cmd HEAD /c HTTP/1.0",
                                           "Cmd " + LoopbackHost(Server),
                                           "HeaderEnd",
                                           "Cmd ",
                                           "HeaderBegin",
                                           "HeaderData",
                                           "State waitingBody",
                                           "HeaderEnd",
                                           "State ready",
                                           "RequestDone"};
    EXPECT_EQ(Events, Want);
    EXPECT_EQ(Server.Received(0), RequestBytes({"HEAD /c HTTP/1.0", LoopbackHost(Server)}));
    EXPECT_EQ(DoneType, httpHead);
    EXPECT_EQ(DoneError, 0);
}

TEST_F(HttpTest, PostSendsTheStreamFromItsPositionInChunksOfAtMost8192) {
    // The data is 19995 letters plus "<END>", 20000 bytes in all. Sending starts at position 100,
    // so 19900 bytes go out, matching Content-Length.
    std::string Data(19995, '\0');
    for (size_t I = 0; I < Data.size(); ++I) Data[I] = static_cast<char>('a' + I % 26);
    Data += "<END>";
    TMemoryStream Post;
    Post.WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
    Post.SetPosition(100);
    TScript Script = Reply(Ok);
    // The server reads up to the end marker before replying, so the whole body is received first.
    Script.Until = "<END>";
    Server.AddScript(Script);
    Http.SetURL(UrlOf(Server, "/form"));
    Http.SetSendStream(&Post);
    RecordEvents(Http);
    // With the state and command events off, Events[2] through Events[6] hold the five sending
    // events.
    Http.OnStateChange = nullptr;
    Http.OnCommand = nullptr;
    RunAsync(httpPost);

    EXPECT_EQ(Server.Received(0), RequestBytes({"POST /form HTTP/1.0",
                                                "Content-Type: application/x-www-form-urlencoded",
                                                LoopbackHost(Server), "Content-Length: 19900"}) +
                                      Data.substr(100));
    const std::vector<std::string> Sending(Events.begin() + 2, Events.begin() + 7);
    // The 19900 bytes go out as 8192 + 8192 + 3516.
    EXPECT_EQ(Sending, (std::vector<std::string>{"SendBegin", "SendData 8192", "SendData 8192",
                                                 "SendData 3516", "SendEnd"}));
    EXPECT_EQ(Http.SentCount(), 19900);
    EXPECT_EQ(Body.Data(), "body");
    EXPECT_EQ(DoneType, httpPost);
}

TEST_F(HttpTest, PostOfAnEmptyStreamSendsLengthZeroAndEndsAtOnce) {
    TMemoryStream Post;
    Server.AddScript(Reply(Ok));
    Http.SetURL(UrlOf(Server, "/form"));
    Http.SetSendStream(&Post);
    // With an empty post content type, no Content-Type line is sent.
    Http.SetContentTypePost("");
    RecordEvents(Http);
    Http.OnStateChange = nullptr;
    Http.OnCommand = nullptr;
    RunAsync(httpPost);
    EXPECT_EQ(Server.Received(0),
              RequestBytes({"POST /form HTTP/1.0", LoopbackHost(Server), "Content-Length: 0"}));
    EXPECT_EQ(std::vector<std::string>(Events.begin() + 2, Events.begin() + 4),
              (std::vector<std::string>{"SendBegin", "SendEnd"}));
}

TEST_F(HttpTest, UsageErrorsRaiseBeforeAnythingStarts) {
    Http.SetURL(UrlOf(Server, "/"));
    try {
        // No send stream was set, so the POST is refused at once with an exception of code 2.
        Http.DoRequestAsync(httpPost);
        FAIL() << "no exception";
    } catch (const EHttpException& E) {
        EXPECT_EQ(E.Message(), "HTTP component has nothing to post");
        EXPECT_EQ(E.ErrorCode(), 2);
    }
    // Nothing started: the state is still ready and no status was read.
    EXPECT_EQ(Http.State(), httpReady);
    EXPECT_EQ(Http.StatusCode(), 0);
}

// What tells "the server cannot be reached" from "the server answered with an error": only the
// final response's header counts, not a relocation's, and a body cut short was still answered.
// Reached tells "no connection could be made" from "the exchange failed after connecting".
TEST_F(HttpTest, ServerAnsweredOnlyOnceTheFinalResponsesHeaderCame) {
    // The port is free, so connecting to it fails.
    const uint16_t Nobody = UnusedLoopbackPort();
    const struct {
        const char* What;
        std::vector<TScript> Scripts;
        std::string Url;  // empty: the test server
        bool Answered, Reached;
    } Cases[] = {
        {"200", {Reply(Ok)}, "", true, true},
        {"404", {Reply("HTTP/1.0 404 Not Found\r\n\r\n")}, "", true, true},
        {"an error header cut off",
         {Reply("HTTP/1.0 503 Busy\r\nRetry-After: 5\r\n")},
         "",
         true,
         true},
        {"cut short", {Reply("HTTP/1.0 200 OK\r\nContent-Length: 99\r\n\r\nab")}, "", true, true},
        {"refused", {}, "http://127.0.0.1:" + std::to_string(Nobody) + "/x", false, false},
        {"no such host", {}, "http://no-such-host.invalid/x", false, false},
        {"closed before any header", {Reply("")}, "", false, true},
        {"reset before any header",
         {{"\r\n\r\n", {""}, TTestServer::ResetAfterReply}},
         "",
         false,
         true},
        {"garbage", {Reply("\x16\x03\x01garbage\r\n\r\n")}, "", false, true},
        {"relocated to nowhere",
         {Reply("HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:" + std::to_string(Nobody) +
                "/x\r\n\r\n")},
         "",
         false,
         false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TTestServer S;
        for (const TScript& Script : C.Scripts) S.AddScript(Script);
        THttpCli H;
        // A short timeout keeps the cases that wait on a silent server from taking long.
        H.SetTimeout(10);
        H.SetURL(C.Url.empty() ? UrlOf(S, "/x") : C.Url);
        // The result is ignored; only the two flags matter in this test.
        GetFailure(H);
        EXPECT_EQ(H.ServerAnswered(), C.Answered);
        EXPECT_EQ(H.ServerReached(), C.Reached);
    }
}
