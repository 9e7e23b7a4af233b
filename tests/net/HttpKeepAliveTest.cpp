#include "HttpFixture.h"
#include <algorithm>

#include "net/HttpChunks.h"

namespace {

// Answers one request and keeps the connection for the next script.
TScript Kept(const std::string& Response) {
    return Reply(Response, {}, TTestServer::KeepOpen);
}

std::string Length(const std::string& Body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Body.size()) + "\r\n\r\n" + Body;
}

}  // namespace

class HttpKeepAliveTest : public HttpTest {
protected:
    HttpKeepAliveTest() { Http.SetKeepAlive(true); }

    std::string Fetch(const std::string& Path, THttpRequest Rq = httpGet) {
        Body.Clear();
        Http.SetURL(UrlOf(Server, Path));
        try {
            Http.DoRequestSync(Rq);
        } catch (const EHttpException& E) {
            return "failed: " + E.Message();
        }
        return Body.Data();
    }
};

TEST_F(HttpKeepAliveTest, OneConnectionServesEveryKindOfKnownEnd) {
    Server.AddScript(Kept(Length("first")));
    Server.AddScript(Kept("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "3\r\nsec\r\n3;ext=1\r\nond\r\n0\r\nX-Trailer: t\r\n\r\n"));
    Server.AddScript(Kept("HTTP/1.1 204 No Content\r\n\r\n"));
    Server.AddScript(Kept("HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n"));  // HEAD
    Server.AddScript(Kept("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    Server.AddScript(Reply(Length("last"), {}, TTestServer::AwaitPeerClose));
    RecordEvents(Http);
    EXPECT_EQ(Fetch("/a"), "first");
    EXPECT_EQ(Fetch("/b"), "second");
    EXPECT_EQ(Fetch("/c"), "");
    EXPECT_EQ(Http.StatusCode(), 204);
    EXPECT_EQ(Fetch("/d", httpHead), "");
    EXPECT_EQ(Fetch("/e"), "");
    EXPECT_EQ(Fetch("/f"), "last");
    EXPECT_EQ(Server.Connections(), 1);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "DocEnd"), 3);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "State dnsLookup"), 1);
    const std::string Host = LoopbackHost(Server);
    EXPECT_EQ(Server.Received(0),
              RequestBytes({"GET /a HTTP/1.1", Host}) + RequestBytes({"GET /b HTTP/1.1", Host}) +
                  RequestBytes({"GET /c HTTP/1.1", Host}) +
                  RequestBytes({"HEAD /d HTTP/1.1", Host}) +
                  RequestBytes({"GET /e HTTP/1.1", Host}) +
                  RequestBytes({"GET /f HTTP/1.1", Host}));
    // The idle connection belongs to the client until Abort closes it.
    EXPECT_FALSE(Server.Finished(0));
    Http.Abort();
    EXPECT_TRUE(PumpUntil([&] { return Server.Finished(0); }));
}

// Off, every request is the HTTP/1.0 one it always was, on a connection of its own, even when
// the server answers in HTTP/1.1 with a length.
TEST_F(HttpKeepAliveTest, OffSendsHttp10AndConnectsForEachRequest) {
    Http.SetKeepAlive(false);
    Server.AddScript(Reply(Length("one")));
    EXPECT_EQ(Fetch("/x"), "one");
    EXPECT_EQ(Fetch("/x"), "one");
    EXPECT_EQ(Server.Connections(), 2);
    EXPECT_EQ(Server.Received(1), RequestBytes({"GET /x HTTP/1.0", LoopbackHost(Server)}));
}

// Anything whose end is not known without the close ends at the close, and the next request
// connects anew.
TEST_F(HttpKeepAliveTest, ResponsesThatEndAtTheClose) {
    // Each delivers "ok".
    const std::vector<std::string> Responses = {
        "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok",
        "HTTP/1.1 200 OK\r\nConnection: keep-alive, Close\r\nContent-Length: 2\r\n\r\nok",
        "HTTP/1.1 200 OK\r\n\r\nok",
        // Chunks decide the end, but a length beside them leaves the connection in doubt.
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 9\r\n\r\n"
        "2\r\nok\r\n0\r\n\r\n",
        // Bytes past the announced length.
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA",
    };
    for (const std::string& Head : Responses) {
        TTestServer Own;
        Own.AddScript(Reply(Head));
        Body.Clear();
        Http.SetURL(UrlOf(Own, "/"));
        EXPECT_EQ(GetFailure(Http), "") << Head;
        EXPECT_EQ(Body.Data(), "ok") << Head;
        EXPECT_EQ(GetFailure(Http), "") << Head;
        EXPECT_EQ(Own.Connections(), 2) << Head;
    }
}

// A body as long as its Content-Length ends the response on either road, though the server holds
// the connection open (it said it would close, or speaks HTTP/1.0): the client closes it. Bytes
// past the length are no body's. With the server's close awaited, each would fail at the timeout.
TEST_F(HttpKeepAliveTest, AWholeLengthEndsTheResponseThoughTheServerKeepsTheConnection) {
    struct TCase {
        bool KeepAlive;
        std::string Response, Body;
    };
    const std::string Close = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 3\r\n\r\n";
    const std::string Old = "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n";
    const std::vector<TCase> Cases = {
        {true, Close + "abc", "abc"},
        {true, Old + "abc", "abc"},
        {true, Close + "abcEXTRA", "abc"},
        {false, Old + "abc", "abc"},
        {false, Close + "abc", "abc"},
        {false, Old + "abcEXTRA", "abc"},
        {false, "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", ""},
    };
    Http.SetTimeout(3);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Response + (C.KeepAlive ? " (kept)" : " (HTTP/1.0)"));
        TTestServer Own;
        Own.AddScript(Reply(C.Response, {}, TTestServer::AwaitPeerClose));
        Http.SetKeepAlive(C.KeepAlive);
        Http.SetURL(UrlOf(Own, "/"));
        Body.Clear();
        EXPECT_EQ(GetFailure(Http), "");
        EXPECT_EQ(Body.Data(), C.Body);
        EXPECT_EQ(Http.RcvdCount(), static_cast<int64_t>(C.Body.size()));
        EXPECT_TRUE(PumpUntil([&] { return Own.Finished(0); }));
    }
}

// A server's close while the connection is idle is no event; the request after it, or a
// request that meets the close before any byte of its answer, goes once more on a new
// connection.
TEST_F(HttpKeepAliveTest, AClosedIdleConnectionIsDroppedAndTheRequestRetriedOnce) {
    struct TCase {
        const char* Name;
        std::vector<TScript> Scripts;
        int Connections;
        std::string Second;
    };
    TScript NoAnswer = Reply("", {}, TTestServer::CloseAfterReply);
    TScript ResetNoAnswer = Reply("", {}, TTestServer::ResetAfterReply);
    const std::vector<TCase> Cases = {
        {"closed while idle", {Reply(Length("one")), Reply(Length("two"))}, 2, "two"},
        {"closed on the request", {Kept(Length("one")), NoAnswer, Reply(Length("two"))}, 2, "two"},
        {"reset on the request",
         {Kept(Length("one")), ResetNoAnswer, Reply(Length("two"))},
         2,
         "two"},
        // The retry is a new connection's request: a second silence is the request's failure.
        {"retried once only",
         {Kept(Length("one")), NoAnswer, NoAnswer},
         2,
         "failed: Connection closed before the end of the response header"},
        // Part of an answer is an answer: no retry could tell it was not acted upon.
        {"cut answer",
         {Kept(Length("one")), Reply("HTTP/1.1 200 OK\r\n"), Reply(Length("two"))},
         1,
         "failed: Connection closed before the end of the response header"},
    };
    for (const TCase& C : Cases) {
        TTestServer Own;
        for (const TScript& S : C.Scripts) Own.AddScript(S);
        Http.SetURL(UrlOf(Own, "/"));
        Body.Clear();
        EXPECT_EQ(GetFailure(Http), "") << C.Name;
        EXPECT_EQ(Body.Data(), "one") << C.Name;
        if (C.Scripts[0].Ending != TTestServer::KeepOpen) {
            EXPECT_TRUE(PumpUntil([&] { return Own.Finished(0); })) << C.Name;
        }
        const int Done = DoneCount;
        Body.Clear();
        try {
            Http.Get();
        } catch (const EHttpException& E) {
            Body.Clear();
            const std::string Why = "failed: " + E.Message();
            Body.WriteBuffer(Why.data(), static_cast<int64_t>(Why.size()));
        }
        EXPECT_EQ(Body.Data(), C.Second) << C.Name;
        EXPECT_EQ(Own.Connections(), C.Connections) << C.Name;
        EXPECT_EQ(DoneCount, Done + 1) << C.Name;
        Http.Abort();
    }
}

TEST_F(HttpKeepAliveTest, AnotherServerClosesTheIdleConnectionFirst) {
    TTestServer Other;
    Server.AddScript(Kept(Length("here")));
    Other.AddScript(Reply(Length("there"), {}, TTestServer::AwaitPeerClose));
    EXPECT_EQ(Fetch("/"), "here");
    Http.SetURL(UrlOf(Other, "/"));
    Body.Clear();
    Http.Get();
    EXPECT_EQ(Body.Data(), "there");
    EXPECT_TRUE(PumpUntil([&] { return Server.Finished(0); }));
}

// The inactivity timeout watches requests, not the idle connection between them.
TEST_F(HttpKeepAliveTest, TheTimeoutDoesNotRunWhileIdle) {
    Http.SetTimeout(1);
    Server.AddScript(Kept(Length("one")));
    Server.AddScript(Reply(Length("two"), {}, TTestServer::AwaitPeerClose));
    EXPECT_EQ(Fetch("/"), "one");
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(Fetch("/"), "two");
    EXPECT_EQ(Server.Connections(), 1);
}

TEST_F(HttpKeepAliveTest, ChunkedBodiesThatFail) {
    struct TCase {
        std::string Body;
        int64_t MaxBody;
        std::string Failure;
    };
    const std::vector<TCase> Cases = {
        {"5\r\nhel", 0, "Connection closed inside the chunked body after 3 bytes"},
        {"zz\r\n", 0, "Invalid HTTP response: invalid chunk size"},
        {"7fffffffffffffff\r\n0123456789abc", 10, "Document too large (more than 10 bytes)"},
        {"6\r\nabcdef\r\n6\r\nghijkl\r\n0\r\n\r\n", 10, "Document too large (more than 10 bytes)"},
    };
    for (const TCase& C : Cases) {
        TTestServer Own;
        Own.AddScript(Reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + C.Body));
        Http.SetURL(UrlOf(Own, "/"));
        Http.SetMaxBodySize(C.MaxBody);
        EXPECT_EQ(GetFailure(Http), "404 " + C.Failure) << C.Body;
    }
}

// The decoder alone, fed whole and one byte at a time.
TEST(ChunkDecoderTest, BodiesAndHostileSizes) {
    struct TCase {
        std::string Input;
        std::string Body;  // what reaches the document
        TChunkDecoder::TResult Result;
        std::string Fault;
    };
    using R = TChunkDecoder::TResult;
    const std::string LongLine = "1" + std::string(TChunkDecoder::MaxSizeLineBytes, ' ');
    const std::vector<TCase> Cases = {
        {"5\r\nhello\r\n0\r\n\r\n", "hello", R::Done, ""},
        {"A\nabcdefghij\n0\n\n", "abcdefghij", R::Done, ""},
        {"2;a=b;c\r\nhi\r\n1 ; x\r\n!\r\n0;z\r\nT: 1\r\nU: 2\r\n\r\n", "hi!", R::Done, ""},
        {"00000000000000000000003\r\nabc\r\n0\r\n\r\n", "abc", R::Done, ""},
        {"ffffffffffffffff\r\n", "", R::Fault, "chunk size too large"},
        {"10000000000000000\r\n", "", R::Fault, "chunk size too large"},
        {"7fffffffffffffff\r\nab", "ab", R::More, ""},
        {"-1\r\n", "", R::Fault, "invalid chunk size"},
        {"0x5\r\n", "", R::Fault, "invalid chunk size"},
        {"\r\n", "", R::Fault, "invalid chunk size"},
        {";x\r\n", "", R::Fault, "invalid chunk size"},
        {"5\rhello", "", R::Fault, "invalid chunk size"},
        // Blanks may stand between the size and its extension or the line's end, nothing else.
        {"5 99\r\nhello\r\n0\r\n\r\n", "", R::Fault, "invalid chunk size"},
        {"5\t9\r\n", "", R::Fault, "invalid chunk size"},
        {"5 a\r\n", "", R::Fault, "invalid chunk size"},
        {"5 ;ext=1\r\nhello\r\n0\t;z\r\n\r\n", "hello", R::Done, ""},
        {"5 \t\r\nhello\r\n0 \n\n", "hello", R::Done, ""},
        {"3\r\nabcd\r\n", "abc", R::Fault, "chunk data longer than its size"},
        {"3\r\nabc\rX", "abc", R::Fault, "chunk data longer than its size"},
        {LongLine, "", R::Fault, "chunk size line too long"},
        {"0\r\n" + std::string(TChunkDecoder::MaxTrailerBytes + 1, 'x'), "", R::Fault,
         "chunked trailer too long"},
        {"3\r\nabc\r\n", "abc", R::More, ""},
    };
    for (const TCase& C : Cases) {
        for (const bool ByteWise : {false, true}) {
            TChunkDecoder D;
            std::string Got;
            const auto Take = [&](const char* Data, int32_t Len) {
                Got.append(Data, static_cast<size_t>(Len));
                return true;
            };
            R Result = R::More;
            int32_t Used = 0;
            const size_t Step = ByteWise ? 1 : C.Input.size();
            for (size_t At = 0; At < C.Input.size() && Result == R::More; At += Step) {
                const auto Len = static_cast<int32_t>(std::min(Step, C.Input.size() - At));
                Result = D.Feed(C.Input.data() + At, Len, Take, Used);
            }
            EXPECT_EQ(Result, C.Result) << C.Input.substr(0, 40) << " bytewise " << ByteWise;
            EXPECT_EQ(Got, C.Body) << C.Input.substr(0, 40) << " bytewise " << ByteWise;
            EXPECT_EQ(D.Fault(), C.Fault) << C.Input.substr(0, 40) << " bytewise " << ByteWise;
        }
    }
}

// What follows the last chunk is no body's: the decoder stops there and says where.
TEST(ChunkDecoderTest, StopsAtTheEnd) {
    TChunkDecoder D;
    int32_t Used = 0;
    const std::string In = "1\r\na\r\n0\r\n\r\nHTTP/1.1";
    EXPECT_EQ(D.Feed(In.data(), static_cast<int32_t>(In.size()),
                     [](const char*, int32_t) { return true; }, Used),
              TChunkDecoder::TResult::Done);
    EXPECT_EQ(Used, static_cast<int32_t>(In.size()) - 8);
}
