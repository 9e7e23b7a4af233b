// Answers a careless or hostile server may send, and how each must end: interim responses,
// status lines that are no status lines, header field values, lengths, bodies that must not be.
#include <gmock/gmock.h>

#include <chrono>

#include "HttpFixture.h"

namespace {

using testing::StartsWith;

// True when every CR and LF of Bytes is part of a CR LF pair and no NUL is in it: no value has
// broken out of its line.
bool LinesAreWhole(const std::string& Bytes) {
    for (size_t I = 0; I < Bytes.size(); ++I) {
        if (Bytes[I] == '\0') return false;
        if (Bytes[I] == '\r' && (I + 1 == Bytes.size() || Bytes[I + 1] != '\n')) return false;
        if (Bytes[I] == '\n' && (I == 0 || Bytes[I - 1] != '\r')) return false;
    }
    return true;
}

std::string FirstLine(const std::string& Request) {
    return Request.substr(0, Request.find("\r\n"));
}

}  // namespace

TEST_F(HttpTest, EveryHostileAnswerEndsAsItShould) {
    const std::string Ok = "HTTP/1.0 200 OK\r\n";
    const struct {
        const char* What;
        std::string Response;
        std::string Failure;  // the start of Get's failure; empty for a success
        int32_t Status = 0;   // for a success
        std::string Body{};   // for a success
    } Cases[] = {
        // Interim responses are read past, whatever they carry; the final one counts.
        {"100 Continue", "HTTP/1.1 100 Continue\r\n\r\n" + Ok + "Content-Length: 4\r\n\r\nbody",
         "", 200, "body"},
        {"102 and 103 with fields",
         "HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </s.css>\r\n"
         "Content-Length: 99\r\nLocation: /elsewhere\r\n\r\n" + Ok + "\r\nbody",
         "", 200, "body"},
        {"only an interim response", "HTTP/1.1 100 Continue\r\n\r\n",
         "404 Connection closed before the end of the response header"},
        {"an error after 100", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 503 Busy\r\n\r\n",
         "503 Busy"},
        {"a short body after 100",
         "HTTP/1.1 100 Continue\r\n\r\n" + Ok + "Content-Length: 10\r\n\r\nbody",
         "404 Connection closed after 4 of 10 bytes"},
        {"a switch of protocols", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: h2c\r\n\r\nx",
         "404 Invalid HTTP response: a switch of protocols"},
        // Only the first line is the status line.
        {"a status line as the 3rd line", Ok + "X-A: 1\r\nHTTP/1.0 404 Not Found\r\n\r\nbody", "",
         200, "body"},
        // Another version's status is not read: it stays 0, the body is delivered, no failure.
        {"an unknown minor version", "HTTP/1.2 200 OK\r\n\r\nbody", "", 0, "body"},
        {"no reason phrase", "HTTP/1.1 204\r\n\r\n", "", 204, ""},
        {"HTTP/2", "HTTP/2 200\r\n\r\nbody", "", 0, "body"},
        {"HTTP/1.10", "HTTP/1.10 200 OK\r\n\r\nbody", "", 0, "body"},
        {"HTTP/0.9 with no code", "HTTP/0.9\r\n\r\nbody", "", 0, "body"},
        {"another version's error", "HTTP/1.2 500 Oops\r\n\r\nbody", "", 0, "body"},
        // Its fields still count: a length is checked, a relocation is not followed.
        {"another version, short", "HTTP/1.2 200 OK\r\nContent-Length: 9\r\n\r\nbody",
         "404 Connection closed after 4 of 9 bytes"},
        {"another version's Location", "HTTP/1.2 302 Found\r\nLocation: /x\r\n\r\nbody", "", 0,
         "body"},
        {"another version, chunked",
         "HTTP/1.2 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nbody\r\n0\r\n\r\n", "", 0,
         "body"},
        // A version that is no number is no status line of any version.
        {"HTTP/x", "HTTP/x 200 OK\r\n\r\nbody", "404 Invalid HTTP response: unsupported version"},
        {"HTTP/1.", "HTTP/1. 200 OK\r\n\r\nbody", "404 Invalid HTTP response: unsupported version"},
        {"HTTP/ alone", "HTTP/\r\n\r\nbody", "404 Invalid HTTP response: unsupported version"},
        {"lower case", "http/1.0 200 OK\r\n\r\nbody", "404 Invalid HTTP response: no status line"},
        {"garbage", "Welcome!\r\n\r\nbody", "404 Invalid HTTP response: no status line"},
        {"a blank line first", "\r\n" + Ok + "\r\nbody",
         "404 Invalid HTTP response: no status line"},
        {"code 099", "HTTP/1.0 099 Low\r\n\r\nbody", "404 Invalid HTTP response: invalid status code"},
        {"code 600", "HTTP/1.0 600 High\r\n\r\nbody", "404 Invalid HTTP response: invalid status code"},
        {"four digits", "HTTP/1.0 2000 OK\r\n\r\nbody",
         "404 Invalid HTTP response: invalid status code"},
        // Values lose their blanks on both sides.
        {"no blank after the colon", Ok + "Content-Length:1000\r\n\r\nbody",
         "404 Connection closed after 4 of 1000 bytes"},
        {"tabs around a length", Ok + "Content-Length:\t10 \t\r\n\r\nbody",
         "404 Connection closed after 4 of 10 bytes"},
        // A length that is no plain number, or two that differ, is no length to trust.
        {"+100", Ok + "Content-Length: +100\r\n\r\nbody",
         "404 Invalid HTTP response: Content-Length is no length (+100)"},
        {"-100", Ok + "Content-Length: -100\r\n\r\nbody",
         "404 Invalid HTTP response: Content-Length is no length (-100)"},
        {"1 00", Ok + "Content-Length: 1 00\r\n\r\nbody",
         "404 Invalid HTTP response: Content-Length is no length (1 00)"},
        {"0x64", Ok + "Content-Length: 0x64\r\n\r\nbody",
         "404 Invalid HTTP response: Content-Length is no length (0x64)"},
        {"empty", Ok + "Content-Length: \r\n\r\nbody",
         "404 Invalid HTTP response: Content-Length is no length ()"},
        {"past 63 bits", Ok + "Content-Length: 9223372036854775808\r\n\r\nbody",
         "404 Invalid HTTP response: Content-Length is no length"},
        {"a list of two", Ok + "Content-Length: 100, 200\r\n\r\nbody",
         "404 Invalid HTTP response: different Content-Lengths (100, 200)"},
        {"an empty list member", Ok + "Content-Length: 4,\r\n\r\nbody",
         "404 Invalid HTTP response: Content-Length is no length (4,)"},
        {"two fields", Ok + "Content-Length: 100\r\nContent-Length: 4\r\n\r\nbody",
         "404 Invalid HTTP response: different Content-Lengths (100, 4)"},
        {"folded into two numbers", Ok + "Content-Length: 1\r\n 00\r\n\r\nbody",
         "404 Invalid HTTP response: Content-Length is no length (1 00)"},
        {"a blank before the colon", Ok + "Content-Length : 100\r\n\r\nbody",
         "404 Invalid HTTP response: a blank in the field name (content-length )"},
        {"an error's bad length", "HTTP/1.0 500 Oops\r\nContent-Length: x\r\n\r\n",
         "404 Invalid HTTP response: Content-Length is no length (x)"},
        {"identical repeats", Ok + "Content-Length: 4, 4\r\nContent-Length: 4\r\n\r\nbody", "", 200,
         "body"},
        {"identical repeats, short", Ok + "Content-Length: 9,9\r\ncontent-length: 9\r\n\r\nbody",
         "404 Connection closed after 4 of 9 bytes"},
        {"a blank before an unused field's colon", Ok + "X-Other : 1\r\n\r\nbody", "", 200,
         "body"},
        // The request asks for no transfer coding: chunks alone are taken apart, identity
        // changes nothing, and a body in any other coding is no document.
        {"chunked", Ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nbo\r\n2\r\ndy\r\n0\r\n\r\n",
         "", 200, "body"},
        {"Chunked in capitals", Ok + "Transfer-Encoding: CHUNKED\r\n\r\n4\r\nbody\r\n0\r\n\r\n",
         "", 200, "body"},
        {"identity", Ok + "Transfer-Encoding: identity\r\n\r\nbody", "", 200, "body"},
        {"gzip, chunked", Ok + "Transfer-Encoding: gzip, chunked\r\n\r\n4\r\nbody\r\n0\r\n\r\n",
         "404 Invalid HTTP response: a transfer coding not asked for (gzip, chunked)"},
        {"gzip", Ok + "Transfer-Encoding: gzip\r\n\r\nbody",
         "404 Invalid HTTP response: a transfer coding not asked for (gzip)"},
        {"chunked, then gzip",
         Ok + "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n\r\n4\r\nbody\r\n0\r\n\r\n",
         "404 Invalid HTTP response: a transfer coding not asked for (chunked, gzip)"},
        {"chunked twice",
         Ok + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" +
             "4\r\nbody\r\n0\r\n\r\n",
         "404 Invalid HTTP response: a transfer coding not asked for (chunked, chunked)"},
        {"a coding on a 304", "HTTP/1.0 304 Not Modified\r\nTransfer-Encoding: gzip\r\n\r\n", "",
         304, ""},
        {"a coding on an error", "HTTP/1.0 503 Busy\r\nTransfer-Encoding: gzip\r\n\r\nx",
         "503 Busy"},
        {"a chunk size with a number after it",
         Ok + "Transfer-Encoding: chunked\r\n\r\n4 99\r\nbody\r\n0\r\n\r\n",
         "404 Invalid HTTP response: invalid chunk size"},
        // Responses that have no body deliver none, whatever follows their header.
        {"204 with bytes", "HTTP/1.0 204 No Content\r\nContent-Length: 5\r\n\r\nstray", "", 204,
         ""},
        {"304 with bytes", "HTTP/1.0 304 Not Modified\r\nContent-Length: 900\r\n\r\nstray", "",
         304, ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        THttpCli H;
        TMemoryStream Got;
        H.SetRcvdStream(&Got);
        int DocBegins = 0;
        H.OnDocBegin = [&](TObject*) { ++DocBegins; };
        Server.AddScript(Reply(C.Response));
        H.SetURL(UrlOf(Server, "/doc.txt"));
        const std::string Failure = GetFailure(H);
        if (!C.Failure.empty()) {
            EXPECT_THAT(Failure, StartsWith(C.Failure));
            continue;
        }
        EXPECT_EQ(Failure, "");
        EXPECT_EQ(H.StatusCode(), C.Status);
        EXPECT_EQ(Got.Data(), C.Body);
        EXPECT_EQ(H.RcvdCount(), static_cast<int64_t>(C.Body.size()));
        EXPECT_EQ(DocBegins, C.Body.empty() ? 0 : 1);
    }
}

TEST_F(HttpTest, FieldValuesLoseTheirBlanksAndFoldedLinesJoin) {
    Server.AddScript(Reply(
        "HTTP/1.0 200 OK\r\nContent-Type:\ttext/html \t\r\nWWW-Authenticate:Basic\r\n"
        "  realm=\"a\"\r\nContent-Length:4\r\n\r\nbody"));
    Http.SetURL(UrlOf(Server, "/"));
    EXPECT_EQ(GetFailure(Http), "");
    EXPECT_EQ(Http.ContentType(), "text/html");
    EXPECT_EQ(Http.AuthChallenges().Items(), std::vector<std::string>{"Basic realm=\"a\""});
    EXPECT_EQ(Http.ContentLength(), 4);
    // The header as it came, line by line.
    EXPECT_EQ(Http.RcvdHeader().Count(), 5);
}

TEST_F(HttpTest, ALocationWithoutABlankAfterTheColonIsFollowedWhole) {
    Server.AddScript(Reply("HTTP/1.0 302 Found\r\nLocation:/x\r\n\r\n"));
    Server.AddScript(Reply("HTTP/1.0 200 OK\r\n\r\ndoc"));
    Http.SetURL(UrlOf(Server, "/"));
    EXPECT_EQ(GetFailure(Http), "");
    EXPECT_EQ(FirstLine(Server.Received(1)), "GET /x HTTP/1.0");
}

TEST_F(HttpTest, ARelocationToAPortThatIsNoPortNumberIsRefused) {
    for (const std::string Location : {"http://127.0.0.1:74267/x", ":0/x", "//localhost:http/"}) {
        TTestServer Moved;
        Moved.AddScript(Reply("HTTP/1.0 301 Moved\r\nLocation: " + Location + "\r\n\r\n"));
        Http.SetURL(UrlOf(Moved, "/"));
        EXPECT_THAT(GetFailure(Http), StartsWith("404 Relocation refused: Invalid port number ("))
            << Location;
        EXPECT_EQ(Moved.Connections(), 1) << Location;
    }
}

TEST_F(HttpTest, NoRawLineBreakOrZeroOfAUrlReachesTheWire) {
    const std::string Port = Server.PortText();
    const std::string Evil("\r\nX-Injected: 1\r\n\0", 18);
    const std::string Breaks("\r\n\0", 3);
    const std::string Done = "HTTP/1.0 200 OK\r\n\r\n";
    for (const std::string& Response : std::vector<std::string>{
             Done, Done, "HTTP/1.0 302 Found\r\nLocation: /new\rX-Injected: 1\r\n\r\n", Done,
          "HTTP/1.0 302 Found\r\nLocation: http://a\rb/\r\n\r\n"})
        Server.AddScript(Reply(Response));
    // The path and the query are percent-encoded; user and password travel in Base64.
    Http.SetURL("http://127.0.0.1:" + Port + "/a" + Evil + "b?q=" + Evil);
    EXPECT_EQ(GetFailure(Http), "");
    EXPECT_EQ(FirstLine(Server.Received(0)),
              "GET /a%0D%0AX-Injected:%201%0D%0A%00b?q=%0D%0AX-Injected:%201%0D%0A%00 HTTP/1.0");
    Http.SetURL("http://u" + Evil + ":p" + Evil + "@127.0.0.1:" + Port + "/");
    EXPECT_EQ(GetFailure(Http), "");
    Http.SetUsername("");
    Http.SetPassword("");
    // A CR inside a relocation's Location (an LF would have ended its line).
    Http.SetURL(UrlOf(Server, "/"));
    EXPECT_EQ(GetFailure(Http), "");
    EXPECT_EQ(FirstLine(Server.Received(3)), "GET /new%0DX-Injected:%201 HTTP/1.0");
    const int Sent = Server.Connections();
    ASSERT_EQ(Sent, 4);

    // A host is never encoded: it is refused, directly, through a proxy and in a relocation.
    Http.SetURL("http://127.0.0.1" + Breaks + ":" + Port + "/");
    EXPECT_EQ(GetFailure(Http), "404 Invalid host name (127.0.0.1?\?\?)");
    Http.SetProxy("127.0.0.1:" + Port);
    Http.SetURL("http://ho" + Breaks + "st/");
    EXPECT_EQ(GetFailure(Http), "404 Invalid host name (ho?\?\?st)");
    Http.SetProxy("");
    Http.SetURL(UrlOf(Server, "/"));
    EXPECT_EQ(GetFailure(Http), "404 Relocation refused: Invalid host name (a?b)");
    // Any other header value with a line break fails the request before anything is sent.
    Http.SetReference("http://x/" + Evil);
    EXPECT_EQ(GetFailure(Http), "404 Invalid character in the request (Referer)");
    Http.SetReference("");

    // Two more connections, the relocation's and the Referer's, which carried nothing.
    ASSERT_TRUE(PumpUntil([&] { return Server.Finished(Sent + 1); }));
    EXPECT_EQ(Server.Connections(), Sent + 2);
    EXPECT_EQ(Server.Received(Sent + 1), "");
    for (int I = 0; I < Server.Connections(); ++I)
        EXPECT_TRUE(LinesAreWhole(Server.Received(I))) << I << ": " << Server.Received(I);
}

// A server that sends an error's status line and then holds the connection: the request ends with
// that status once the grace is over, not at the inactivity timeout.
TEST_F(HttpTest, AnErrorHeaderThatStallsEndsAfterItsGrace) {
    using namespace std::chrono;
    const auto Grace = milliseconds(THttpCli::ErrorHeaderGraceMs);
    struct Case {
        const char* What;
        TScript Script;
        std::string Failure;
        std::vector<std::string> Challenges;
        bool Tunnel = false;  // the server is a proxy asked for a tunnel to an https server
    } Cases[] = {
        {"a status line, then nothing",
         Reply("HTTP/1.0 500 Oops\r\n", {}, TTestServer::AwaitPeerClose), "500 Oops", {}},
        {"a challenge, then nothing",
         Reply("HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"c\"\r\n", {},
               TTestServer::AwaitPeerClose),
         "401 Unauthorized",
         {"Basic realm=\"c\""}},
        // Lines that keep coming, each in time for the inactivity timer, but never an end.
        {"a header that trickles",
         {"\r\n\r\n",
          {"HTTP/1.0 503 Busy\r\n", "X-1: a\r\n", "X-2: b\r\n", "X-3: c\r\n", "X-4: d\r\n",
           "X-5: e\r\n"},
          TTestServer::AwaitPeerClose,
          700},
         "503 Busy",
         {}},
        {"a proxy's refusal of the tunnel, then nothing",
         Reply("HTTP/1.0 407 Proxy Authentication Required\r\n", {}, TTestServer::AwaitPeerClose),
         "404 The proxy refused the tunnel to localhost (407 Proxy Authentication Required)",
         {},
         true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        THttpCli H;
        H.SetTimeout(20);
        Server.AddScript(C.Script);
        H.SetURL(C.Tunnel ? "https://localhost/" : UrlOf(Server, "/"));
        if (C.Tunnel) H.SetProxy("127.0.0.1:" + Server.PortText());
        const auto Start = steady_clock::now();
        EXPECT_EQ(GetFailure(H), C.Failure);
        const auto Took = steady_clock::now() - Start;
        EXPECT_GE(Took, Grace * 9 / 10);  // the window system's timers may fire 5% early
        EXPECT_LT(Took, Grace + seconds(2));
        EXPECT_EQ(H.AuthChallenges().Items(), C.Challenges);
        EXPECT_EQ(H.ServerAnswered(), !C.Tunnel);  // a proxy is not the server
        EXPECT_EQ(H.State(), httpReady);
    }
}
