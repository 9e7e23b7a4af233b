// The HTTP client over TLS against nginx on loopback: verified certificates, each way a secure
// connection cannot be made, relocations between http and https, a large body, and all of it
// through a proxy's CONNECT tunnel.
#include <gmock/gmock.h>

#include <chrono>

#include "HttpFixture.h"
#include "TlsFixture.h"
#include "support/TlsPeer.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string HttpsUrl(uint16_t Port, const std::string& Path, const std::string& Host = "localhost") {
    return "https://" + Host + ":" + std::to_string(Port) + Path;
}

// The host is always localhost, so plain URLs in these tests reach the plain server by name.
std::string HttpUrl(uint16_t Port, const std::string& Path) {
    return "http://localhost:" + std::to_string(Port) + Path;
}

// One client with a body stream and a bound on every wait.
struct TClient {
    // The body stream and the relocation counter are set up once for the client's whole life;
    // Fetch resets the body but never the counter.
    TClient() {
        Http.SetTimeout(10);
        Http.SetRcvdStream(&Body);
        Http.OnLocationChange = [this](TObject*) { ++Relocations; };
    }
    // "<code> <reason>" of a failed Get, "" for a success; Seconds gets the time it took.
    std::string Fetch(const std::string& Url) {
        // The same stream takes every request's body, so it is cleared first; otherwise a second
        // Fetch would append to the first one's bytes.
        Body.Clear();
        Http.SetURL(Url);
        // The timing covers only the request, measured on the steady clock so that a change of
        // wall time cannot skew Seconds; each Fetch overwrites it.
        const auto Start = std::chrono::steady_clock::now();
        const std::string Failure = GetFailure(Http);
        Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        return Failure;
    }
    THttpCli Http;
    TMemoryStream Body;
    // Counts relocations over every Fetch of this client; a client that first fetches a document
    // with no relocation and then one relocated twice ends at 2.
    int Relocations = 0;
    double Seconds = 0;
};

// The kinds of event a request gives, in order, each kind once per run of it.
std::vector<std::string> EventKinds(THttpCli& Http, const std::string& Url) {
    // Note keeps only changes of kind, so HeaderBegin, DocData, DocData, DocEnd is recorded as
    // HeaderBegin, DocData, DocEnd, while a kind that comes back after another is recorded again.
    std::vector<std::string> Kinds;
    auto Note = [&Kinds](const std::string& Kind) {
        if (Kinds.empty() || Kinds.back() != Kind) Kinds.push_back(Kind);
    };
    Http.OnHeaderBegin = [&](TObject*) { Note("HeaderBegin"); };
    Http.OnHeaderEnd = [&](TObject*) { Note("HeaderEnd"); };
    Http.OnDocBegin = [&](TObject*) { Note("DocBegin"); };
    Http.OnDocData = [&](TObject*, const void*, int32_t) { Note("DocData"); };
    Http.OnDocEnd = [&](TObject*) { Note("DocEnd"); };
    // States are recorded by name, so the order of states the client passes through becomes part
    // of the comparison.
    Http.OnStateChange = [&](TObject*) { Note(HttpStateName(Http.State())); };
    Http.OnRequestDone = [&](TObject*, THttpRequest, uint16_t Error) {
        // The error number is part of the kind, so two requests that end with different errors
        // give different lists.
        Note("RequestDone " + std::to_string(Error));
    };
    Http.SetURL(Url);
    Http.Get();
    PumpFor(50);  // the request-done message follows the state change
    return Kinds;
}

// A plain server, sharing the documents in Root's "www", whose /secure relocates to the https
// server's /back.
std::unique_ptr<TChildProcess> ServePlainSendingToHttps(const std::filesystem::path& Root,
                                                        const std::string& Name,
                                                        uint16_t PlainPort, uint16_t TlsPort) {
    // Each plain server gets its own directory under Root, with "www" linked to Root's, so it
    // serves the same documents as the TLS server; the throwing create_directory_symlink fails if
    // the link exists, so Name must differ per server under one Root.
    const std::filesystem::path PlainDir = Root / Name;
    std::filesystem::create_directories(PlainDir);
    std::filesystem::create_directory_symlink(Root / "www", PlainDir / "www");
    // The relocation target is the TLS server's /back, which a test can make relocate back to
    // plain http to close the loop.
    return StartNginx(PlainDir, PlainPort,
                      "location = /secure { return 302 " + HttpsUrl(TlsPort, "/back") + "; }");
}

}  // namespace

using HttpsTest = TlsTest;

TEST_F(HttpsTest, AVerifiedServerGivesTheDocumentWithTheEventsOfPlainHttp) {
    uint16_t TlsPort = 0, PlainPort = 0;
    const auto Secure = Serve(&Certs()->Good, TlsPort);
    const auto Plain = Serve(nullptr, PlainPort);
    ASSERT_TRUE(Secure && Plain);
    TClient C;
    // A host name and an IPv4 literal must both verify against the good certificate; the query
    // "?x=1" must not end up in DocName, which stays "doc.bin".
    for (const std::string Host : {"localhost", "127.0.0.1"}) {
        EXPECT_EQ(C.Fetch(HttpsUrl(TlsPort, "/doc.bin?x=1", Host)), "") << Host;
        EXPECT_EQ(C.Http.StatusCode(), 200);
        EXPECT_EQ(C.Http.DocName(), "doc.bin");
        EXPECT_TRUE(C.Body.Data() == Document()) << C.Body.Data().size() << " bytes";
    }
    // A and B share one sink because only their event lists are compared: the https request must
    // give the same kinds and states, in the same order, as the plain one.
    TMemoryStream Sink;
    THttpCli A, B;
    A.SetRcvdStream(&Sink);
    B.SetRcvdStream(&Sink);
    EXPECT_EQ(EventKinds(A, HttpsUrl(TlsPort, "/doc.bin")),
              EventKinds(B, HttpUrl(PlainPort, "/doc.bin")));
}

TEST_F(HttpsTest, ACertificateThatDoesNotVerifyEndsTheRequestWithItsCause) {
    struct TCase {
        const TServerCert* Cert;
        std::string Host, Cause;
    } Cases[] = {
        {&Certs()->WrongHost, "localhost", "its certificate was issued for another host name"},
        {&Certs()->WrongHost, "127.0.0.1", "its certificate was issued for another host name"},
        {&Certs()->Expired, "localhost", "its certificate has expired"},
        {&Certs()->SelfSigned, "localhost", "its certificate is self-signed"},
        {&Certs()->Untrusted, "localhost", "issued by an authority this computer does not trust"},
    };
    // Each case starts its own server with the case's certificate; WrongHost appears twice so that
    // both host-name and address verification reject it.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Host + ": " + Case.Cause);
        uint16_t Port = 0;
        const auto Server = Serve(Case.Cert, Port);
        ASSERT_TRUE(Server);
        TClient C;
        const std::string Failure = C.Fetch(HttpsUrl(Port, "/doc.bin", Case.Host));
        // A failure in verification is reported with code 404 and names the host as written in the
        // URL, followed by the cause.
        EXPECT_THAT(Failure, StartsWith("404 Secure connection to " + Case.Host + " failed: "));
        EXPECT_THAT(Failure, HasSubstr(Case.Cause));
        // No byte of the body is written, and the client is back in httpReady, ready for another
        // request.
        EXPECT_EQ(C.Body.Data(), "");
        EXPECT_EQ(C.Http.State(), httpReady);
    }
}

TEST_F(HttpsTest, AHandshakeThatCannotSucceedEndsTheRequestSoonWithItsCause) {
    uint16_t OldPort = 0, PlainPort = 0;
    // OpenSSL's default security level refuses TLS 1.0 even to a server that offers it.
    const auto Old = Serve(&Certs()->Good, OldPort,
                           "ssl_protocols TLSv1; ssl_ciphers DEFAULT:@SECLEVEL=0;");
    // An https request to the plain server sends its handshake to an HTTP server, which answers in
    // plain text.
    const auto Plain = Serve(nullptr, PlainPort);
    ASSERT_TRUE(Old && Plain);
    TTestServer Closer;  // reads the start of the ClientHello and hangs up
    TTestServer::TScript Hangup;
    Hangup.Until = "\x16\x03";
    Closer.AddScript(Hangup);
    struct TCase {
        uint16_t Port;
        std::string Cause;
    } Cases[] = {
        {OldPort, "the server offers only TLS versions older than 1.2"},
        {PlainPort, "the server does not answer in TLS on this port"},
        {Closer.Port(), "the server closed the connection during the handshake"},
    };
    // Each case gets a fresh client, so no state from an earlier failure carries over.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Cause);
        TClient C;
        const std::string Failure = C.Fetch(HttpsUrl(Case.Port, "/doc.bin"));
        EXPECT_THAT(Failure, StartsWith("404 Secure connection to localhost failed: "));
        EXPECT_THAT(Failure, HasSubstr(Case.Cause));
        // Under 5 seconds while the timeout is 10: each failure must come from the handshake's own
        // end, not from the inactivity timeout.
        EXPECT_LT(C.Seconds, 5);
        EXPECT_EQ(C.Body.Data(), "");
    }
    // One connection to the closer shows the client does not retry after the hangup.
    EXPECT_EQ(Closer.Connections(), 1);
}

TEST_F(HttpsTest, AServerThatStallsInTheHandshakeMeetsTheInactivityTimeout) {
    TTestServer Staller;
    TTestServer::TScript Stall;
    // The client never sends this text, so the server reads forever without answering and, ending
    // with AwaitPeerClose, holds the connection until the client drops it.
    Stall.Until = "never sent";
    Stall.Ending = TTestServer::AwaitPeerClose;
    Staller.AddScript(Stall);
    TClient C;
    // One second overrides the client's default of 10, so the timeout comes well within the
    // 5-second bound checked next.
    C.Http.SetTimeout(1);
    EXPECT_EQ(C.Fetch(HttpsUrl(Staller.Port(), "/")), "404 Connection timed out");
    EXPECT_LT(C.Seconds, 5);
    // Finished(0) can only become true once the client has closed its side, so this proves the
    // timeout also closes the connection.
    ASSERT_TRUE(PumpUntil([&] { return Staller.Finished(0); }));
    EXPECT_THAT(Staller.Received(0), StartsWith("\x16\x03"));  // a ClientHello went out
}

// curl (7.88 with OpenSSL 3) takes a body as whole at a close_notify, and at an end of the
// connection without one between records; with a length, the length decides.
TEST_F(HttpsTest, TheEndOfTheSecureSessionEndsTheBodyAsCurlTakesIt) {
    using P = TTlsPeer;
    const std::string Body = "the whole body\n";
    // The announced length 15 is exactly Body's size: "the whole body\n" is 3+1+5+1+4+1
    // characters.
    const std::string Announced = "HTTP/1.0 200 OK\r\nContent-Length: 15\r\n\r\n";
    const std::string Unannounced = "HTTP/1.0 200 OK\r\n\r\n";
    struct TCase {
        std::string Name;
        std::vector<P::TStep> Steps;
        std::string Failure;
    } Cases[] = {
        {"whole length, no close_notify", {{P::Send, Announced + Body}}, ""},
        {"whole length, close_notify", {{P::Send, Announced + Body}, {P::CloseNotify, ""}}, ""},
        {"short of its length, no close_notify",
         {{P::Send, "HTTP/1.0 200 OK\r\nContent-Length: 40\r\n\r\n" + Body}},
         "404 Connection closed after 15 of 40 bytes"},
        {"no length, close_notify", {{P::Send, Unannounced + Body}, {P::CloseNotify, ""}}, ""},
        {"no length, no close_notify", {{P::Send, Unannounced + Body}}, ""},
        {"no length, the connection ends inside a record",
         {{P::Send, Unannounced + Body}, {P::SendCut, "more of the body"}},
         "404 Secure connection to localhost failed: the connection ended inside a secure "
         "record, so what came is cut short (unexpected eof while reading)"},
    };
    // In every case, failures included, the client keeps what arrived before the end, so the body
    // is checked to equal Body in each.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Each case gets its own peer; only the steps are given, and the other parts of the script
        // stay at their defaults.
        TTlsPeer Peer(Certs()->Good.Cert, Certs()->Good.Key, {Case.Steps});
        TClient C;
        EXPECT_EQ(C.Fetch(HttpsUrl(Peer.Port(), "/doc.txt")), Case.Failure);
        EXPECT_EQ(C.Body.Data(), Body);
        // The request line shows the client speaks HTTP/1.0 over TLS.
        EXPECT_THAT(Peer.Request(), StartsWith("GET /doc.txt HTTP/1.0\r\n"));
        // An empty peer failure means the server side saw no error of its own.
        EXPECT_EQ(Peer.Failure(), "");
    }
}

// An address is verified against the certificate's IP names and sent as no server name (SNI names
// hosts only); a host name is sent.
TEST_F(HttpsTest, AnIpv6ServerIsVerifiedByItsAddress) {
    // The answer carries no Content-Length, so the body "six" ends with the connection.
    const TTlsPeer::TScript Answer{{{TTlsPeer::Send, "HTTP/1.0 200 OK\r\n\r\nsix"}}};
    struct TCase {
        TLoopback Family;
        std::string Host, ServerName;
    } Cases[] = {
        {TLoopback::V6, "[::1]", ""},
        {TLoopback::V4, "127.0.0.1", ""},
        {TLoopback::V4, "localhost", "localhost"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Host);
        // Each case runs a peer on the case's loopback family, so "[::1]" can only be reached over
        // IPv6.
        TTlsPeer Peer(Certs()->Good.Cert, Certs()->Good.Key, Answer, Case.Family);
        TClient C;
        EXPECT_EQ(C.Fetch(HttpsUrl(Peer.Port(), "/six", Case.Host)), "");
        EXPECT_EQ(C.Body.Data(), "six");
        EXPECT_EQ(Peer.ServerName(), Case.ServerName);
        // The Host line keeps the host as written, brackets included, followed by a colon because
        // the port is not the default.
        EXPECT_THAT(Peer.Request(), HasSubstr("\r\nHost: " + Case.Host + ":"));
    }
    // A certificate that names other hosts does not pass for an address either.
    TTlsPeer Wrong(Certs()->WrongHost.Cert, Certs()->WrongHost.Key, Answer, TLoopback::V6);
    TClient C;
    // WrongHost is served on IPv6 and reached by the bracketed literal, so this checks address
    // verification on IPv6.
    const std::string Failure = C.Fetch(HttpsUrl(Wrong.Port(), "/six", "[::1]"));
    EXPECT_THAT(Failure, StartsWith("404 Secure connection to [::1] failed: "));
    EXPECT_THAT(Failure, HasSubstr("its certificate was issued for another host name"));
}

// Each ends the request at once, though the server keeps the connection open, with the reason
// OpenSSL gives: a fatal alert of the server's, a damaged record, garbage between records, and
// the server's alert when the client refuses to renegotiate.
TEST_F(HttpsTest, ASecureSessionThatBreaksDownEndsTheRequestWithOpenSslsReason) {
    using P = TTlsPeer;
    const std::string Header = "HTTP/1.0 200 OK\r\n\r\n";
    struct TCase {
        P::TScript Script;
        std::string Reason, PeerFailure;
    } Cases[] = {
        {{{}, false, true, true}, "sslv3 alert bad record mac",
         "request: decryption failed or bad record mac"},
        {{{{P::Send, Header}, {P::SendDamaged, "body"}}, false, false, true},
         "decryption failed or bad record mac", ""},
        {{{{P::Send, Header + "body"}, {P::SendRaw, "garbage, no record"}}, false, false, true},
         "wrong version number", ""},
        {{{{P::Send, Header + "body"}, {P::Renegotiate, ""}}, true, false, true},
         "sslv3 alert handshake failure", "renegotiation: no renegotiation"},
    };
    // Each case runs a fresh peer with its own script and a fresh client.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        TTlsPeer Peer(Certs()->Good.Cert, Certs()->Good.Key, Case.Script);
        TClient C;
        const std::string Failure = C.Fetch(HttpsUrl(Peer.Port(), "/doc.txt"));
        EXPECT_THAT(Failure, StartsWith("404 Secure connection to localhost failed: "));
        // OpenSSL's reason is given in parentheses at the end of the failure text.
        EXPECT_THAT(Failure, HasSubstr("(" + Case.Reason + ")"));
        // The server keeps the connection open, so ending under 5 seconds shows the client stops
        // on the error itself, not on the inactivity timeout of 10.
        EXPECT_LT(C.Seconds, 5);
        EXPECT_EQ(C.Http.State(), httpReady);
        // The peer's failure is read only once its side has finished; in the first case the server
        // itself rejects the client's request record.
        ASSERT_TRUE(PumpUntil([&] { return Peer.Finished(); }));
        EXPECT_EQ(Peer.Failure(), Case.PeerFailure);
    }
}

TEST_F(HttpsTest, RelocationsGoFromHttpToHttpsAndBack) {
    // The plain port is picked before either server starts because the TLS server's configuration
    // must name it; TlsPort is filled in by Serve.
    uint16_t TlsPort = 0, PlainPort = UnusedLoopbackPort();
    const auto Secure = Serve(&Certs()->Good, TlsPort,
                              "location = /back { return 301 http://localhost:" +
                                  std::to_string(PlainPort) + "/doc.bin; }");
    ASSERT_TRUE(Secure);
    const auto Plain = ServePlainSendingToHttps(Dir(), "plain", PlainPort, TlsPort);
    ASSERT_TRUE(Plain);
    TClient C;
    // The chain is plain /secure, then 302 to https /back, then 301 to plain /doc.bin, which gives
    // the document after two relocations.
    EXPECT_EQ(C.Fetch(HttpUrl(PlainPort, "/secure")), "");
    EXPECT_EQ(C.Relocations, 2);
    // DocName stays the name taken from the URL the Fetch began with, "secure", not the relocated
    // "doc.bin".
    EXPECT_EQ(C.Http.DocName(), "secure");
    EXPECT_TRUE(C.Body.Data() == Document()) << C.Body.Data().size() << " bytes";
}

TEST_F(HttpsTest, ALargeBodyArrivesWhole) {
    // 24u << 20 is 25165824 bytes.
    std::string Big(24u << 20, '\0');
    uint32_t X = 7;
    // Each byte is the top 8 bits of the next value of a fixed recurrence seeded with 7, so the
    // content is reproducible from run to run.
    for (auto& B : Big) B = static_cast<char>((X = X * 1664525u + 1013904223u) >> 24);
    // The file is written before Serve starts the server.
    std::ofstream(Dir() / "www" / "big.bin", std::ios::binary) << Big;
    uint16_t Port = 0;
    const auto Server = Serve(&Certs()->Good, Port);
    ASSERT_TRUE(Server);
    TClient C;
    // 60 instead of 10 leaves room for 24 MiB to pass through TLS on a slow machine.
    C.Http.SetTimeout(60);
    EXPECT_EQ(C.Fetch(HttpsUrl(Port, "/big.bin")), "");
    // RcvdCount must match the size exactly, so a body cut short or given extra bytes fails here
    // before the slower comparison of content.
    EXPECT_EQ(C.Http.RcvdCount(), static_cast<int64_t>(Big.size()));
    EXPECT_TRUE(C.Body.Data() == Big);
}

// A scripted proxy sees every byte: the plain request keeps its absolute form, an https one asks
// for a tunnel to the default port, and a refusal ends the request with the proxy's answer.
TEST(HttpsThroughAScriptedProxy, TheTunnelIsAskedForPort443AndItsRefusalEndsTheRequest) {
    TTestServer Proxy;
    Proxy.AddScript(Reply("HTTP/1.0 302 Found\r\nLocation: https://localhost/safe\r\n\r\n"));
    Proxy.AddScript(Reply("HTTP/1.0 403 Forbidden\r\nContent-Length: 0\r\n\r\n"));
    THttpCli Http;
    Http.SetTimeout(10);
    // With a proxy set, the client connects only to the proxy, so club.example is never resolved.
    Http.SetProxy("127.0.0.1");
    Http.SetProxyPort(Proxy.PortText());
    Http.SetProxyUsername("member");
    Http.SetProxyPassword("club");
    Http.SetURL("http://club.example/start");
    // The relocation to https makes the client open a second connection to the proxy for a tunnel,
    // and the 403 ends the request with the proxy's status in the text.
    EXPECT_EQ(GetFailure(Http), "404 The proxy refused the tunnel to localhost (403 Forbidden)");
    ASSERT_EQ(Proxy.Connections(), 2);
    EXPECT_EQ(Proxy.Received(0), RequestBytes({"GET http://club.example/start HTTP/1.0",
                                               "Host: club.example",
                                               "Proxy-Authorization: Basic bWVtYmVyOmNsdWI="}));
    // With no port in the relocated URL, the tunnel is asked for port 443, and the proxy
    // credentials are sent again on the new connection.
    EXPECT_EQ(Proxy.Received(1), RequestBytes({"CONNECT localhost:443 HTTP/1.0",
                                               "Host: localhost:443",
                                               "Proxy-Authorization: Basic bWVtYmVyOmNsdWI="}));
}

TEST(HttpsThroughAScriptedProxy, AnAnswerThatIsNoTunnelEndsTheRequest) {
    struct TCase {
        std::string Answer;
        TTestServer::TEnding Ending;
        std::string Failure;
    } Cases[] = {
        {"", TTestServer::CloseAfterReply,
         "404 The proxy closed the connection before it answered the tunnel request"},
        {"SSH-2.0-OpenSSH\r\n\r\n", TTestServer::AwaitPeerClose,
         "404 Invalid answer from the proxy to the tunnel request"},
        {"HTTP/1.0 200 OK\r\n\r\nearly", TTestServer::AwaitPeerClose,
         "404 The proxy sent data ahead of the tunnel's"},
        {"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n", TTestServer::AwaitPeerClose,
         "404 The proxy refused the tunnel to localhost (407 Proxy Authentication Required)"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Answer);
        TTestServer Proxy;
        // Each case gets its own proxy with a single script; with CloseAfterReply and an empty
        // answer, the proxy hangs up without sending anything.
        Proxy.AddScript(Reply(Case.Answer, {}, Case.Ending));
        THttpCli Http;
        Http.SetTimeout(5);
        Http.SetProxy("127.0.0.1");
        Http.SetProxyPort(Proxy.PortText());
        // The explicit port 8443 must reach the CONNECT line unchanged.
        Http.SetURL("https://localhost:8443/x");
        EXPECT_EQ(GetFailure(Http), Case.Failure);
        EXPECT_THAT(Proxy.Received(0), StartsWith("CONNECT localhost:8443 HTTP/1.0\r\n"));
    }
}

// tinyproxy opens real tunnels: the secure session runs end to end inside them, certificates
// are verified against the server's name, and relocations change between tunnel and plain form.
TEST_F(HttpsTest, ThroughAConnectProxyEverythingWorksAsDirectly) {
    // The test is skipped rather than failed when tinyproxy cannot be found.
    if (FindProgram("tinyproxy").empty()) GTEST_SKIP() << "tinyproxy is not installed";
    const std::filesystem::path ProxyDir = Dir() / "proxy";
    std::filesystem::create_directories(ProxyDir);
    std::filesystem::permissions(Dir(), std::filesystem::perms::all);
    std::filesystem::permissions(ProxyDir, std::filesystem::perms::all);
    // The proxy's port is picked before the proxy starts, since StartTinyproxy is given it.
    const uint16_t ProxyPort = UnusedLoopbackPort();
    const auto Proxy = StartTinyproxy(ProxyDir, ProxyPort);
    ASSERT_TRUE(Proxy);
    // PlainPort is picked early because the TLS server's configuration names it; the other two
    // ports are filled in by Serve.
    uint16_t TlsPort = 0, ExpiredPort = 0, PlainPort = UnusedLoopbackPort();
    const auto Secure = Serve(&Certs()->Good, TlsPort,
                              "location = /back { return 301 http://localhost:" +
                                  std::to_string(PlainPort) + "/doc.bin; }");
    const auto Expired = Serve(&Certs()->Expired, ExpiredPort);
    ASSERT_TRUE(Secure && Expired);
    const auto Plain = ServePlainSendingToHttps(Dir(), "proxied-plain", PlainPort, TlsPort);
    ASSERT_TRUE(Plain);

    TClient C;
    C.Http.SetProxy("127.0.0.1");
    C.Http.SetProxyPort(std::to_string(ProxyPort));
    EXPECT_EQ(C.Fetch(HttpsUrl(TlsPort, "/doc.bin")), "");
    EXPECT_TRUE(C.Body.Data() == Document()) << C.Body.Data().size() << " bytes";
    // The same http→https→http chain as the direct test, now with plain requests sent to the proxy
    // and the https leg through a tunnel.
    EXPECT_EQ(C.Fetch(HttpUrl(PlainPort, "/secure")), "");
    // The first Fetch relocated nothing, so the client's running count of 2 comes from this chain
    // alone.
    EXPECT_EQ(C.Relocations, 2);
    EXPECT_TRUE(C.Body.Data() == Document()) << C.Body.Data().size() << " bytes";
    // The expired certificate is still caught through the tunnel, checked against the server's
    // name rather than the proxy's.
    EXPECT_THAT(C.Fetch(HttpsUrl(ExpiredPort, "/doc.bin")),
                HasSubstr("failed: its certificate has expired"));
}

// A kept connection is reused as it stands: directly the secure session, through a proxy the
// tunnel with the session inside it (no second CONNECT into the server's session). A relocation
// answered on it to another server connects there with a tunnel of its own.
TEST_F(HttpsTest, KeptSecureConnectionsServeTheNextRequestDirectlyAndThroughATunnel) {
    if (FindProgram("tinyproxy").empty()) GTEST_SKIP() << "tinyproxy is not installed";
    const std::filesystem::path ProxyDir = Dir() / "kept-proxy";
    std::filesystem::create_directories(ProxyDir);
    std::filesystem::permissions(Dir(), std::filesystem::perms::all);
    std::filesystem::permissions(ProxyDir, std::filesystem::perms::all);
    const uint16_t ProxyPort = UnusedLoopbackPort();
    const auto Proxy = StartTinyproxy(ProxyDir, ProxyPort);
    uint16_t TlsPort = 0, OtherPort = 0;
    const auto Other = Serve(&Certs()->Good, OtherPort);
    ASSERT_TRUE(Other);
    const auto Secure = Serve(&Certs()->Good, TlsPort,
                              "location = /moved { return 302 " + HttpsUrl(OtherPort, "/doc.bin") +
                                  "; }");
    ASSERT_TRUE(Proxy && Secure);
    // The same checks run once directly and once through the proxy, each with a fresh client.
    for (const bool Tunnelled : {false, true}) {
        TClient C;
        C.Http.SetKeepAlive(true);
        if (Tunnelled) {
            C.Http.SetProxy("127.0.0.1");
            C.Http.SetProxyPort(std::to_string(ProxyPort));
        }
        int Lookups = 0;
        // Counts entries into httpDnsLookup; this replaces any earlier state handler on the
        // client.
        C.Http.OnStateChange = [&](TObject*) { Lookups += C.Http.State() == httpDnsLookup; };
        for (int I = 0; I < 3; ++I) {
            EXPECT_EQ(C.Fetch(HttpsUrl(TlsPort, "/doc.bin")), "") << Tunnelled << I;
            EXPECT_TRUE(C.Body.Data() == Document()) << Tunnelled << I;
        }
        // Three requests but one look-up: the second and third reuse the kept connection instead
        // of connecting anew.
        EXPECT_EQ(Lookups, 1) << Tunnelled;
        // /moved on TlsPort relocates to OtherPort, a different server, so the kept connection
        // cannot serve it and a new one (a new tunnel, when proxied) is opened.
        EXPECT_EQ(C.Fetch(HttpsUrl(TlsPort, "/moved")), "") << Tunnelled;
        EXPECT_TRUE(C.Body.Data() == Document()) << Tunnelled;
        // The three /doc.bin fetches relocated nothing, so this single relocation makes the count
        // 1.
        EXPECT_EQ(C.Relocations, 1) << Tunnelled;
    }
}
