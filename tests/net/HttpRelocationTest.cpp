/*
 * Checks how THttpCli follows a Location header: relative, port-only, scheme-relative and absolute
 * references, with and without a proxy. It also covers refusing other schemes, ignoring an empty
 * Location, bounding a chain of relocations, aborting while one is pending, and keeping each
 * response's bytes separate. The helpers queue a redirect followed by a document on one server.
 * They also pick the request line and the Host line out of the raw bytes a server received.
 */
#include "HttpFixture.h"
#include "net/WSocket.h"

namespace {

// This is the smallest complete document response. The 302's own body, "moved", is there to prove
// it is never delivered as the document.
const std::string Doc = "HTTP/1.0 200 OK\r\n\r\ndoc";

std::string Redirect(const std::string& Location) {
    return "HTTP/1.0 302 Found\r\nLocation: " + Location + "\r\n\r\nmoved";
}

// The next connection is redirected to Location; the one after it gets the document.
void RedirectOnce(TTestServer& Server, const std::string& Location) {
    Server.AddScript(Reply(Redirect(Location)));
    Server.AddScript(Reply(Doc));
}

// With no CRLF, find gives npos and substr returns the whole request.
std::string FirstLine(const std::string& Request) {
    return Request.substr(0, Request.find("\r\n"));
}

// Takes from "Host: " up to the CRLF, without the CRLF, and returns an empty string when the
// request has no such line.
std::string HostLine(const std::string& Request) {
    const size_t At = Request.find("Host: ");
    return At == std::string::npos ? "" : Request.substr(At, Request.find("\r\n", At) - At);
}

}  // namespace

TEST_F(HttpTest, RelocationWithoutProxyFollowsEveryForm) {
    struct Case {
        std::string Location;  // "<first>" and "<other>" stand for the two servers' ports
        bool OnOther;
        std::string RequestLine, Host;
    } Cases[] = {
        {"/new/page.htm", false, "GET /new/page.htm HTTP/1.0", "Host: 127.0.0.1:<first>"},
        // Relative references are resolved against the URL the response came for.
        {"page.htm", false, "GET /first/page.htm HTTP/1.0", "Host: 127.0.0.1:<first>"},
        {"../page.htm", false, "GET /page.htm HTTP/1.0", "Host: 127.0.0.1:<first>"},
        {"sub/./x/../p.htm?v=1#top", false, "GET /first/sub/p.htm?v=1 HTTP/1.0",
         "Host: 127.0.0.1:<first>"},
        {"?page=2", false, "GET /first/doc.txt?page=2 HTTP/1.0", "Host: 127.0.0.1:<first>"},
        {":<other>/y", true, "GET /y HTTP/1.0", "Host: 127.0.0.1:<other>"},
        {"http://localhost:<other>/x?q", true, "GET /x?q HTTP/1.0", "Host: localhost:<other>"},
        // An absolute URL that ends at its host means "/" there.
        {"http://localhost:<other>", true, "GET / HTTP/1.0", "Host: localhost:<other>"},
        {"//localhost:<other>/n", true, "GET /n HTTP/1.0", "Host: localhost:<other>"},
    };
    // C is taken by reference without const so the port markers can be replaced in the case
    // itself. The expected header at the end then uses the real Location.
    for (auto& C : Cases) {
        // Both servers are fresh on each pass, so their ports, and with them the replaced text,
        // change per case.
        TTestServer First, Other;
        Other.AddScript(Reply(Doc));
        for (std::string* Text : {&C.Location, &C.Host}) {
            // Only the first occurrence of each marker is replaced. The 7 passed to replace is the
            // length of both "<first>" and "<other>".
            for (const auto& [Mark, Port] : {std::pair{"<first>", First.PortText()},
                                            std::pair{"<other>", Other.PortText()}})
                if (const size_t At = Text->find(Mark); At != std::string::npos)
                    Text->replace(At, 7, Port);
        }
        RedirectOnce(First, C.Location);
        THttpCli H;
        TMemoryStream Got;
        H.SetRcvdStream(&Got);
        int Changes = 0;
        H.OnLocationChange = [&](TObject*) { ++Changes; };
        H.SetURL(UrlOf(First, "/first/doc.txt"));
        EXPECT_EQ(GetFailure(H), "") << C.Location;
        // A relocation on the same server takes two connections there. One to the other server
        // takes one connection on each.
        TTestServer& Target = C.OnOther ? Other : First;
        ASSERT_EQ(First.Connections(), C.OnOther ? 1 : 2) << C.Location;
        ASSERT_EQ(Other.Connections(), C.OnOther ? 1 : 0) << C.Location;
        // The latest connection's bytes are the request that the relocation produced.
        const std::string Second = Target.Received(Target.Connections() - 1);
        EXPECT_EQ(FirstLine(Second), C.RequestLine) << C.Location;
        EXPECT_EQ(HostLine(Second), C.Host) << C.Location;
        EXPECT_EQ(Changes, 1) << C.Location;
        // DocName comes from the URL first requested, doc.txt, not from the Location's path.
        EXPECT_EQ(H.DocName(), "doc.txt") << C.Location;
        EXPECT_EQ(H.StatusCode(), 200) << C.Location;
        EXPECT_EQ(Got.Data(), "doc") << C.Location;  // nothing of the 302's own body
        // RcvdHeader keeps the 302's lines and then adds the 200's, so the header list spans the
        // whole chain. The 200 here has only its status line.
        EXPECT_EQ(H.RcvdHeader().Items(),
                  (std::vector<std::string>{"HTTP/1.0 302 Found", "Location: " + C.Location,
                                            "HTTP/1.0 200 OK"}))
            << C.Location;
    }
}

TEST_F(HttpTest, RelocationThroughAProxyChangesOnlyTheTarget) {
    // Host defaults to the original server, so only the cases that name another server override
    // it.
    const struct {
        std::string Location, RequestLine, Host = "Host: origin.invalid";
    } Cases[] = {
        {"/new", "GET http://origin.invalid/new HTTP/1.0"},
        {"page.htm", "GET http://origin.invalid/a/page.htm HTTP/1.0"},
        {"../page.htm", "GET http://origin.invalid/page.htm HTTP/1.0"},
        // The Host line names the server the target names.
        {"http://other.invalid/z", "GET http://other.invalid/z HTTP/1.0", "Host: other.invalid"},
        {"http://other.invalid", "GET http://other.invalid/ HTTP/1.0", "Host: other.invalid"},
        {"http://other.invalid:8081/z", "GET http://other.invalid:8081/z HTTP/1.0",
         "Host: other.invalid:8081"},
    };
    for (const auto& C : Cases) {
        TTestServer Proxy;
        RedirectOnce(Proxy, C.Location);
        THttpCli H;
        // The .invalid host is never looked up, because the connection goes to the proxy, which
        // sees the full URL in the request line.
        H.SetURL("http://origin.invalid/a/b.htm");
        H.SetProxy("127.0.0.1:" + Proxy.PortText());
        EXPECT_EQ(GetFailure(H), "") << C.Location;
        ASSERT_EQ(Proxy.Connections(), 2) << C.Location;
        // Received(1) is the second connection to the proxy, the one the relocation caused.
        EXPECT_EQ(FirstLine(Proxy.Received(1)), C.RequestLine) << C.Location;
        EXPECT_EQ(HostLine(Proxy.Received(1)), C.Host) << C.Location;
        // As without a proxy, the document name stays that of the first URL.
        EXPECT_EQ(H.DocName(), "b.htm");
    }
}

TEST_F(HttpTest, ARelocationToAnotherProtocolEndsTheRequestWithoutASecondOne) {
    // Each scheme other than http ends the request with a 404 text naming the scheme.
    const std::pair<std::string, std::string> Cases[] = {
        {"file:///etc/passwd", "404 Relocation to an unsupported protocol (file)"},
        {"ftp://127.0.0.1/pub/x", "404 Relocation to an unsupported protocol (ftp)"},
        {"mailto:club@example.org", "404 Relocation to an unsupported protocol (mailto)"},
        {"javascript:alert(1)", "404 Relocation to an unsupported protocol (javascript)"},
    };
    for (const auto& [Location, Failure] : Cases) {
        TTestServer S;
        RedirectOnce(S, Location);
        THttpCli H;
        H.SetURL(UrlOf(S, "/"));
        EXPECT_EQ(GetFailure(H), Failure) << Location;
        // Pumping events for a while lets a late second connection show up before the count is
        // checked.
        PumpFor(20);
        EXPECT_EQ(S.Connections(), 1) << Location;
    }
}

TEST_F(HttpTest, AnEmptyLocationIsIgnored) {
    // An empty value, one of only blanks, and one with no space after the colon are all treated as
    // no Location.
    const std::string Lines[] = {"Location: ", "Location: \t ", "Location:"};
    for (const auto& Line : Lines)
        Server.AddScript(Reply("HTTP/1.0 302 Found\r\n" + Line + "\r\n\r\nhere"));
    for (int I = 0; I < 3; ++I) {
        // Body is the fixture's shared stream, so it is cleared to check each 302's body on its
        // own.
        Body.Clear();
        Http.SetURL(UrlOf(Server, "/"));
        EXPECT_EQ(GetFailure(Http), "") << Lines[I];
        EXPECT_EQ(Server.Connections(), I + 1) << Lines[I];
        EXPECT_EQ(Http.StatusCode(), 302);
        // With no usable Location, the 302 is the final response and its body is delivered as the
        // document.
        EXPECT_EQ(Body.Data(), "here") << Lines[I];
    }
}

TEST_F(HttpTest, ConsecutiveRelocationsAreBounded) {
    // This queues MaxRelocations + 1 redirects, 21 if the limit is 20 as the expected text says.
    // The 21st redirect exceeds the limit after 20 location changes, so 21 connections are made
    // and the remaining RedirectOnce pair is left for the next request.
    for (int I = 0; I <= THttpCli::MaxRelocations; ++I) Server.AddScript(Reply(Redirect("/again")));
    RedirectOnce(Server, "/fine");
    Http.SetURL(UrlOf(Server, "/"));
    int Changes = 0;
    Http.OnLocationChange = [&](TObject*) { ++Changes; };
    EXPECT_EQ(GetFailure(Http), "404 Too many relocations (more than 20)");
    EXPECT_EQ(Changes, THttpCli::MaxRelocations);
    EXPECT_EQ(Server.Connections(), THttpCli::MaxRelocations + 1);
    // The next request starts a fresh count.
    EXPECT_EQ(GetFailure(Http), "");
    EXPECT_EQ(Http.StatusCode(), 200);
}

TEST_F(HttpTest, BytesAfterAClosingResponseNeverStartTheNextOne) {
    // The 404's header is cut off mid-line when the client closes; the next response must be
    // read from its own first byte.
    Server.AddScript(Reply("HTTP/1.0 404 Not Found\r\nX-Left: over\r\nHTTP/1.0 200 Fake"));
    Server.AddScript(Reply("HTTP/1.0 201 Created\r\n\r\nnew"));
    Http.SetURL(UrlOf(Server, "/"));
    EXPECT_EQ(GetFailure(Http), "404 Not Found");
    EXPECT_EQ(GetFailure(Http), "");
    EXPECT_EQ(Http.StatusCode(), 201);
    // RcvdHeader is cleared per request, so only the 201's line is there, with nothing left from
    // the 404.
    EXPECT_EQ(Http.RcvdHeader().Items(), std::vector<std::string>{"HTTP/1.0 201 Created"});
    EXPECT_EQ(Body.Data(), "new");
}

TEST_F(HttpTest, AbortWhileARelocationIsPendingEndsTheRequest) {
    RedirectOnce(Server, "/next");
    Http.SetURL(UrlOf(Server, "/"));
    // Abort is called from inside the location-change event, before the second connection is
    // opened.
    Http.OnLocationChange = [&](TObject*) { Http.Abort(); };
    EXPECT_EQ(GetFailure(Http), "404 Connection aborted on request");
    PumpFor(20);
    // After the pump, still one connection: the pending relocation was dropped, and the client is
    // back to httpReady.
    EXPECT_EQ(Server.Connections(), 1);
    EXPECT_EQ(Http.State(), httpReady);
}

TEST_F(HttpTest, AnAbsoluteLocationWithoutAPortMeansPort80) {
    // The test needs nothing listening on port 80, so that the connection fails there.
    if (LoopbackPortAnswers(80)) GTEST_SKIP() << "something listens on port 80";
    RedirectOnce(Server, "http://127.0.0.1/x");
    Http.SetURL(UrlOf(Server, "/"));
    // Port 80 is where the location points; the first server's port would have answered.
    EXPECT_EQ(GetFailure(Http), "404 " + SocketErrorText(10061) + " (Error #10061)");
    EXPECT_EQ(Server.Connections(), 1);
}
