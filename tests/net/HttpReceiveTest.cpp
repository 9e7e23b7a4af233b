/*
 * Checks how THttpCli reads a response: the status line and reason, each header line as stored in
 * RcvdHeader, the fields it acts on, the body written to the received stream, and the order its
 * events fire in. A script added to the fixture's test server answers the next connection, and
 * Reply can split its bytes into separate writes. GetFailure runs one request and returns an empty
 * string on success or the raised text, such as "404 Not Found", on failure. Some tests make their
 * own THttpCli; others use the fixture's Http, whose body lands in Body.
 */
#include "HttpFixture.h"

TEST_F(HttpTest, ASmallResponseSplitAtEveryByteReadsTheSame) {
    // The head ends one line with a bare "\n" and the others with "\r\n". The expected header
    // items show both are accepted as line ends and neither is kept in the stored line.
    const std::string Head = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\nX-A: b\r\n\r\n";
    const std::string Response = Head + "hello body";
    // Cut moves over every split point from 1 to size-1. The two writes therefore break the status
    // line, each header line, the blank line and the body in turn, and every case must give the
    // same result.
    for (size_t Cut = 1; Cut < Response.size(); ++Cut) {
        TMemoryStream Got;
        THttpCli H;
        H.SetRcvdStream(&Got);
        int Chunks = 0;
        H.OnDocData = [&](TObject*, const void*, int32_t) { ++Chunks; };
        // Each pass makes one request and so takes one connection, which uses up the one script
        // added for it.
        Server.AddScript(Reply(Response, {Cut}));
        H.SetURL(UrlOf(Server, "/split.txt"));
        ASSERT_EQ(GetFailure(H), "") << Cut;
        EXPECT_EQ(H.StatusCode(), 200) << Cut;
        EXPECT_EQ(H.ReasonPhrase(), "OK") << Cut;
        EXPECT_EQ(
            H.RcvdHeader().Items(),
            (std::vector<std::string>{"HTTP/1.0 200 OK", "Content-Type: text/plain", "X-A: b"}))
            << Cut;
        EXPECT_EQ(H.ContentType(), "text/plain") << Cut;
        EXPECT_EQ(Got.Data(), "hello body") << Cut;
        // RcvdCount counts body bytes only: 10 for "hello body", with none of the header's bytes.
        EXPECT_EQ(H.RcvdCount(), 10) << Cut;
        // A cut inside the body arrives as two reads, and so as two chunks.
        EXPECT_EQ(Chunks, Cut > Head.size() ? 2 : 1) << Cut;
    }
}

TEST_F(HttpTest, EventOrderOfASuccessfulGet) {
    // The split at 31 falls right after "first+". The head takes 17 + 6 + 2 = 25 bytes, and six
    // body bytes follow, so the body arrives as two DocData events of 6 bytes each.
    Server.AddScript(Reply("HTTP/1.1 200 OK\r\nA: 1\r\n\r\nfirst+second", {31}));
    Http.SetURL(UrlOf(Server, "/"));
    RecordEvents(Http);
    Http.Get();
    PumpUntil([&] { return DoneCount > 0; });
    // The request is reported line by line through Cmd events between its own HeaderBegin and
    // HeaderEnd, and its closing blank line comes after HeaderEnd as an empty Cmd. The request
    // line says HTTP/1.0 although the server answers 1.1. State waitingBody is set before the
    // response's HeaderEnd fires.
    const std::vector<std::string> Want = {"State notConnected",
                                           "State dnsLookup",
                                           "State notConnected",
                                           "State waitingHeader",
                                           "HeaderBegin",
                                           "Cmd GET / HTTP/1.0",
                                           "Cmd " + LoopbackHost(Server),
                                           "HeaderEnd",
                                           "Cmd ",
                                           "HeaderBegin",
                                           "HeaderData",
                                           "HeaderData",
                                           "State waitingBody",
                                           "HeaderEnd",
                                           "DocBegin",
                                           "DocData 6",
                                           "DocData 6",
                                           "DocEnd",
                                           "State ready",
                                           "RequestDone"};
    EXPECT_EQ(Events, Want);
    EXPECT_EQ(Body.Data(), "first+second");
    // With the path "/" there is no last segment, so the name falls back to document.htm.
    EXPECT_EQ(Http.DocName(), "document.htm");
}

TEST_F(HttpTest, HeaderFieldsActedUpon) {
    // The field names differ in case from the usual spelling, yet each one is acted on. Both
    // WWW-Authenticate spellings go to AuthChallenges in order. The line without a colon is still
    // stored, so RcvdHeader holds 7 lines: the status line and six fields.
    Server.AddScript(Reply(
        "HTTP/1.1 200 Fine Thanks\r\nCONTENT-LENGTH: 4\r\ncontent-type: text/html; charset=x\r\n"
        "WWW-Authenticate: Basic realm=\"a\"\r\nWww-Authenticate: Other\r\nNoColonLine\r\n"
        "Set-Cookie: x=1\r\n\r\nbody"));
    Http.SetURL(UrlOf(Server, "/f"));
    Http.Get();
    EXPECT_EQ(Http.StatusCode(), 200);
    EXPECT_EQ(Http.ReasonPhrase(), "Fine Thanks");
    EXPECT_EQ(Http.ContentLength(), 4);
    EXPECT_EQ(Http.ContentType(), "text/html; charset=x");
    EXPECT_EQ(Http.AuthChallenges().Items(),
              (std::vector<std::string>{"Basic realm=\"a\"", "Other"}));
    EXPECT_EQ(Http.RcvdHeader().Count(), 7);
    EXPECT_EQ(Body.Data(), "body");
}

TEST_F(HttpTest, AnEmptyBodyRaisesNeitherDocBeginNorDocEnd) {
    // The header is followed by no bytes at all, so the document events never fire and RcvdCount
    // stays 0.
    Server.AddScript(Reply("HTTP/1.0 200 OK\r\n\r\n"));
    Http.SetURL(UrlOf(Server, "/"));
    RecordEvents(Http);
    Http.Get();
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "DocBegin"), 0);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "DocEnd"), 0);
    EXPECT_EQ(Http.RcvdCount(), 0);
}

TEST_F(HttpTest, AnExeServedAsHtmlIsStoredAsHtm) {
    // Only a Content-Type of exactly "text/html" turns the .exe name into .htm. With a charset
    // parameter the name is kept. The name is already settled when OnDocBegin fires.
    const std::pair<std::string, std::string> Cases[] = {
        {"text/html", "search.htm"},
        {"text/plain", "search.exe"},
        {"text/html; charset=utf-8", "search.exe"},
    };
    for (const auto& [Type, Name] : Cases) {
        THttpCli H;
        Server.AddScript(Reply("HTTP/1.0 200 OK\r\nContent-Type: " + Type + "\r\n\r\n<html>"));
        std::string NameAtDocBegin;
        H.OnDocBegin = [&](TObject*) { NameAtDocBegin = H.DocName(); };
        H.SetURL(UrlOf(Server, "/cgi/search.exe?q=x"));
        H.Get();
        EXPECT_EQ(NameAtDocBegin, Name) << Type;
    }
}

TEST_F(HttpTest, AnErrorStatusReadsTheWholeHeaderThenClosesAndGetRaisesItsPhrase) {
    // Only the client's close ends these responses; their bodies are no documents.
    Server.AddScript(Reply("HTTP/1.1 404 Not Found\r\nX-After: 1\r\nLocation: /elsewhere\r\n\r\nbody",
                           {}, TTestServer::AwaitPeerClose));
    // The two cuts make this header arrive over three writes, so collecting the challenges must
    // carry across reads.
    Server.AddScript(Reply("HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"Club\"\r\n"
                           "WWW-Authenticate: Digest realm=\"Club\"\r\n\r\nlogin first",
                           {12, 50}, TTestServer::AwaitPeerClose));
    Http.SetURL(UrlOf(Server, "/missing"));
    RecordEvents(Http);
    EXPECT_EQ(GetFailure(Http), "404 Not Found");
    EXPECT_EQ(Http.StatusCode(), 404);
    EXPECT_EQ(Http.RcvdHeader().Items(),
              (std::vector<std::string>{"HTTP/1.1 404 Not Found", "X-After: 1",
                                        "Location: /elsewhere"}));
    // A second connection would have shown the Location being followed.
    EXPECT_EQ(Server.Connections(), 1);  // an error's location is not followed

    // The same client is reused and takes the second script, so the error state of the 404 does
    // not carry over.
    EXPECT_EQ(GetFailure(Http), "401 Unauthorized");
    EXPECT_EQ(Http.AuthChallenges().Items(),
              (std::vector<std::string>{"Basic realm=\"Club\"", "Digest realm=\"Club\""}));
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "DocBegin"), 0);
    // Neither error body reached the stream, and no DocBegin fired for either.
    EXPECT_EQ(Body.Data(), "");
}

TEST_F(HttpTest, StatusesBelow400ReturnNormally) {
    // A status below 400 is no failure, even with no body and a non-200 code.
    Server.AddScript(Reply("HTTP/1.0 304 Not Modified\r\n\r\n"));
    Http.SetURL(UrlOf(Server, "/"));
    EXPECT_EQ(GetFailure(Http), "");
    EXPECT_EQ(Http.StatusCode(), 304);
    EXPECT_EQ(Http.ReasonPhrase(), "Not Modified");
}
