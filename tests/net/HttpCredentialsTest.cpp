// Where a password and a cookie may go: only to the origin (scheme, host, port) of the URL the
// caller set, never to a relocation's other server, another request's server, or from https to
// plain http. Every request each server received is checked.
#include <gmock/gmock.h>

#include <memory>

#include "HttpFixture.h"
#include "TlsFixture.h"
#include "support/TlsPeer.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const std::string Doc = "HTTP/1.0 200 OK\r\n\r\ndoc";
const std::string AliceLine = "\r\nAuthorization: Basic YWxpY2U6czNjcmV0\r\n";  // alice:s3cret
const std::string CookieLine = "\r\nCookie: club=1\r\n";

std::string Redirect(const std::string& Location) {
    return "HTTP/1.0 302 Found\r\nLocation: " + Location + "\r\n\r\n";
}

// Every request Server received.
std::vector<std::string> AllReceived(const TTestServer& Server) {
    std::vector<std::string> All;
    for (int I = 0; I < Server.Connections(); ++I) All.push_back(Server.Received(I));
    return All;
}

}  // namespace

// The list server relocates to another port and back; then the client, and a client that copies
// its settings as the page pool does, fetch from another server.
TEST_F(HttpTest, CredentialsGoOnlyToTheOriginOfTheUrlTheCallerSet) {
    struct Case {
        const char* What;
        bool InUrl;  // alice:s3cret in the URL, else through SetUsername / SetPassword
        // What the other server receives from a request of its own (the setters' credentials go
        // to each request's own first URL; a URL's go to that URL alone).
        bool OtherGetsPassword;
    } Cases[] = {{"in the URL", true, false}, {"through the setters", false, true}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TTestServer Origin, Target, Other;
        Origin.AddScript(Reply(Redirect(UrlOf(Target, "/moved"))));
        Target.AddScript(Reply(Redirect(UrlOf(Origin, "/back"))));
        Origin.AddScript(Reply(Doc));
        Other.AddScript(Reply(Doc));
        Other.AddScript(Reply(Doc));

        THttpCli H;
        H.SetTimeout(10);
        H.SetCookie("club=1");
        if (C.InUrl) {
            H.SetURL("http://alice:s3cret@127.0.0.1:" + Origin.PortText() + "/list");
        } else {
            H.SetUsername("alice");
            H.SetPassword("s3cret");
            H.SetURL(UrlOf(Origin, "/list"));
        }
        EXPECT_EQ(GetFailure(H), "");
        H.SetURL(UrlOf(Other, "/page"));
        EXPECT_EQ(GetFailure(H), "");
        THttpCli Copy;
        Copy.SetTimeout(10);
        Copy.SetUsername(H.Username());
        Copy.SetPassword(H.Password());
        Copy.SetCookie(H.Cookie());
        Copy.SetURL(UrlOf(Other, "/page2"));
        EXPECT_EQ(GetFailure(Copy), "");

        ASSERT_EQ(Origin.Connections(), 2);
        for (const std::string& R : AllReceived(Origin)) {
            EXPECT_THAT(R, HasSubstr(AliceLine));
            EXPECT_THAT(R, HasSubstr(CookieLine));
        }
        ASSERT_EQ(Target.Connections(), 1);
        EXPECT_THAT(Target.Received(0), Not(HasSubstr("Authorization")));
        EXPECT_THAT(Target.Received(0), Not(HasSubstr("Cookie")));
        ASSERT_EQ(Other.Connections(), 2);
        for (const std::string& R : AllReceived(Other)) {
            EXPECT_THAT(R, HasSubstr(CookieLine));  // set for the client, so for its own URL
            if (C.OtherGetsPassword)
                EXPECT_THAT(R, HasSubstr(AliceLine));
            else
                EXPECT_THAT(R, Not(HasSubstr("Authorization")));
        }
    }
}

// The origin is compared as curl compares it: scheme and host in any case, the port the
// connection goes to. Another name of the same address is another origin.
TEST_F(HttpTest, ARelocationCarriesCredentialsOnlyWithinTheOrigin) {
    TTestServer Second;
    const std::string Port = Server.PortText();
    struct Case {
        std::string Location;
        bool Same;  // the same origin: the relocated request carries them
    } Cases[] = {
        {"/same", true},
        {"HTTP://127.0.0.1:" + Port + "/upper", true},
        {"//127.0.0.1:" + Port + "/network-path", true},
        {"http://localhost:" + Port + "/other-name", false},
        {":" + Second.PortText() + "/other-port", false},
        {"http://127.0.0.1:" + Second.PortText() + "/other-port", false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Location);
        TTestServer& To =
            C.Same || C.Location.find("localhost") != std::string::npos ? Server : Second;
        Server.AddScript(Reply(Redirect(C.Location)));
        To.AddScript(Reply(Doc));
        const int Before = To.Connections();
        Http.SetCookie("club=1");
        Http.SetURL("http://alice:s3cret@127.0.0.1:" + Port + "/start");
        EXPECT_EQ(GetFailure(Http), "");
        ASSERT_EQ(To.Connections(), Before + (&To == &Server ? 2 : 1));
        const std::string Relocated = To.Received(To.Connections() - 1);
        EXPECT_THAT(Relocated, HasSubstr(C.Location.substr(C.Location.rfind('/')) + " HTTP/1.0"));
        for (const std::string& Line : {AliceLine, CookieLine}) {
            if (C.Same)
                EXPECT_THAT(Relocated, HasSubstr(Line));
            else
                EXPECT_THAT(Relocated, Not(HasSubstr(Line)));
        }
    }
}

using HttpsCredentialsTest = TlsTest;

// A secure list server that relocates to plain http: the password and the cookie went to the
// secure server, and never in clear text to the plain one, on this or any later request.
TEST_F(HttpsCredentialsTest, NothingSecretFollowsARelocationFromHttpsToHttp) {
    TTestServer Plain;
    THttpCli H;
    H.SetTimeout(10);
    H.SetCookie("club=1");
    TMemoryStream Body;
    H.SetRcvdStream(&Body);
    constexpr int Rounds = 3;
    for (int I = 0; I < Rounds; ++I) {
        SCOPED_TRACE(I);
        Plain.AddScript(Reply(Doc));
        TTlsPeer Secure(Certs()->Good.Cert, Certs()->Good.Key,
                        {{{TTlsPeer::Send, Redirect(UrlOf(Plain, "/plain"))}}});
        H.SetURL("https://alice:s3cret@localhost:" + std::to_string(Secure.Port()) + "/list");
        EXPECT_EQ(GetFailure(H), "");
        EXPECT_EQ(Body.Data(), "doc");
        Body.Clear();
        EXPECT_THAT(Secure.Request(), HasSubstr(AliceLine));
        EXPECT_THAT(Secure.Request(), HasSubstr(CookieLine));
    }
    ASSERT_EQ(Plain.Connections(), Rounds);
    for (const std::string& R : AllReceived(Plain)) {
        EXPECT_THAT(R, Not(HasSubstr("Authorization")));
        EXPECT_THAT(R, Not(HasSubstr("Cookie")));
    }
}
