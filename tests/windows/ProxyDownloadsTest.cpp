// Downloads through the system's proxy: http_proxy, https_proxy through a CONNECT proxy, and
// no_proxy, read from the environment at each download as the program reads it.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "ServedFixture.h"
#include "app/settings/RunSettings.h"
#include "app/windows/StatusBar.h"
#include "support/TestCertificates.h"
#include "support/TestServer.h"
#include "support/WebServers.h"

namespace {
using Lines = std::vector<std::string>;
using testing::HasSubstr;
using testing::StartsWith;

// Sets an environment variable for the life of the object.
class TScopedVariable {
public:
    TScopedVariable(const char* Name, const std::string& Value) : FName(Name) {
        setenv(Name, Value.c_str(), 1);
    }
    ~TScopedVariable() { unsetenv(FName); }
    TScopedVariable(const TScopedVariable&) = delete;
    TScopedVariable& operator=(const TScopedVariable&) = delete;

private:
    const char* FName;
};

const std::string ProxiedList = "[N64]\r\nProxied=p.htm\r\n";

TTestServer::TScript ListReply() {
    return {"\r\n\r\n",
            {"HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(ProxiedList.size()) +
             "\r\n\r\n" + ProxiedList}};
}

class ProxyDownloads : public TServedFixture {
protected:
    static void SetUpTestSuite() {
        ServeSite([](const QString& Root) {
            WriteSiteFile(Root, "lists/BulletinN64.ini", "[N64]\r\nRacer=racer.htm\r\n");
        });
    }
    void SetUp() override {
        TServedFixture::SetUp();
        SetRunSettingsForTesting("", {});  // Proxy=system
    }

    // The served site's port, from its "http://127.0.0.1:PORT/".
    static std::string SitePort() {
        const std::string Url = Site->Url("");
        const size_t Colon = Url.rfind(':');
        return Url.substr(Colon + 1, Url.size() - Colon - 2);
    }
};

TEST_F(ProxyDownloads, HttpProxyCarriesPlainDownloadsWithItsCredentials) {
    TTestServer Proxy;
    Proxy.AddScript(ListReply());
    const TScopedVariable Variable("http_proxy",
                                   "http://member:cl%40b@127.0.0.1:" + Proxy.PortText() + "/");
    EXPECT_EQ(FetchedRows(), Lines{"Proxied"});
    ASSERT_EQ(Proxy.Connections(), 1);
    EXPECT_THAT(Proxy.Received(0),
                StartsWith("GET " + Site->Url("lists/BulletinN64.ini") + " HTTP/1.0\r\n"));
    // "member:cl@b"
    EXPECT_THAT(Proxy.Received(0), HasSubstr("\r\nProxy-Authorization: Basic bWVtYmVyOmNsQGI=\r\n"));
}

TEST_F(ProxyDownloads, NoProxyDecidesPerDownloadByTheServersHost) {
    TTestServer Proxy;
    Proxy.AddScript(ListReply());
    const TScopedVariable Variable("http_proxy", "127.0.0.1:" + Proxy.PortText());
    struct {
        const char* Variable;
        std::string Value;
        bool Direct;
    } const Cases[] = {
        {"no_proxy", "127.0.0.1", true},
        {"NO_PROXY", "localhost, 127.0.0.0/8", true},
        {"no_proxy", "*", true},
        {"no_proxy", "127.0.0.1:" + SitePort(), true},
        {"no_proxy", "127.0.0.1:1", false},  // another port
        {"no_proxy", "127.0.0.2,example.com", false},
        {"no_proxy", "27.0.0.1", false},
    };
    int Proxied = 0;
    for (const auto& C : Cases) {
        const TScopedVariable NoProxy(C.Variable, C.Value);
        EXPECT_EQ(FetchedRows(), C.Direct ? Lines{"Racer"} : Lines{"Proxied"}) << C.Value;
        Proxied += C.Direct ? 0 : 1;
        EXPECT_EQ(Proxy.Connections(), Proxied) << C.Value;
    }
}

TEST_F(ProxyDownloads, AProxyVariableThatCannotBeUsedIsAnErrorNamingIt) {
    const TScopedVariable Variable("http_proxy", "socks5://127.0.0.1:1080");
    EXPECT_EQ(FetchedRows(), Lines{});
    EXPECT_THAT(ErrorTexts(), testing::ElementsAre(HasSubstr(
                                  "Cannot use the proxy in http_proxy: the proxy URL's scheme "
                                  "is \"socks5\": only http proxies are spoken to")));
}

// https_proxy asks the proxy for a tunnel (and sends it the credentials); the proxy's refusal
// ends the download with its answer.
TEST_F(ProxyDownloads, HttpsProxyIsAskedForATunnelToTheServer) {
    TTestServer Proxy;
    Proxy.AddScript({"\r\n\r\n", {"HTTP/1.0 403 Forbidden\r\nContent-Length: 0\r\n\r\n"}});
    const TScopedVariable Variable("HTTPS_PROXY", "http://m:c@127.0.0.1:" + Proxy.PortText());
    SetBaseUrlsForTesting("https://lists.example:8443/l/", Site->Url("club/"));
    EXPECT_EQ(FetchedRows(), Lines{});
    ASSERT_EQ(Proxy.Connections(), 1);
    EXPECT_THAT(Proxy.Received(0), StartsWith("CONNECT lists.example:8443 HTTP/1.0\r\n"));
    EXPECT_THAT(Proxy.Received(0), HasSubstr("\r\nProxy-Authorization: Basic bTpj\r\n"));
    EXPECT_THAT(ErrorTexts(),
                testing::ElementsAre(
                    "Could not get the Nintendo 64 list from lists.example: the download failed\n"
                    "The proxy refused the tunnel to lists.example (403 Forbidden)"));
}

// A forwarding proxy that cannot reach the server answers 502 itself: the copy is shown with the
// proxy named, and without a copy the box names the proxy rather than the server.
TEST_F(ProxyDownloads, AProxysOwnGatewayAnswerShowsTheCopyAndNamesTheProxy) {
    EXPECT_EQ(FetchedRows(), Lines{"Racer"});  // the copy, made directly
    TTestServer Proxy;
    Proxy.AddScript({"\r\n\r\n", {"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 4\r\n\r\ngone"}});
    const TScopedVariable Variable("http_proxy", "127.0.0.1:" + Proxy.PortText());
    const std::string Named = "the proxy 127.0.0.1:" + Proxy.PortText() + " answered 502 Bad Gateway";
    const auto F = Browser();
    Click(F->List_Button);
    EXPECT_EQ(Proxy.Connections(), 1);
    EXPECT_EQ(F->ListBox1->count(), 1);
    EXPECT_THAT(StatusText(*F->StatusBar1).toStdString(),
                StartsWith("Server unreachable (" + Named + "): showing the copy saved "));
    EXPECT_TRUE(ErrorTexts().empty());

    Main->Copies.SetFolder("");  // no copy to fall back on
    EXPECT_EQ(FetchedRows(), Lines{});
    EXPECT_THAT(ErrorTexts(),
                testing::ElementsAre("Could not get the Nintendo 64 list from 127.0.0.1: the "
                                     "download failed\nT" +
                                     Named.substr(1) + ": it could not reach the server."));
}

// A real CONNECT proxy (tinyproxy) in front of a real https server (nginx): the list arrives
// through the tunnel, and only while https_proxy names the proxy.
TEST_F(ProxyDownloads, HttpsProxyCarriesTheDownloadThroughARealTunnel) {
    if (FindProgram("tinyproxy").empty() || FindProgram("nginx").empty() ||
        FindProgram("openssl").empty())
        GTEST_SKIP() << "tinyproxy, nginx or openssl is not installed";
    const std::filesystem::path Dir = WorkDir.path().toStdString();
    std::filesystem::permissions(Dir, std::filesystem::perms::all);
    for (const char* Sub : {"certs", "proxy", "nginx/www/lists"})
        std::filesystem::create_directories(Dir / Sub);
    for (const char* Sub : {"proxy", "nginx", "nginx/www", "nginx/www/lists"})
        std::filesystem::permissions(Dir / Sub, std::filesystem::perms::all);
    std::ofstream(Dir / "nginx/www/lists/BulletinN64.ini") << "[N64]\r\nTunnelled=t.htm\r\n";
    const TTestCertificates Certs(Dir / "certs");
    ASSERT_TRUE(Certs.Made());
    const TScopedTrust Trust(Certs.Authority());
    const uint16_t ServerPort = UnusedLoopbackPort();
    const auto Server = StartNginxTls(Dir / "nginx", ServerPort, Certs.Good.Cert, Certs.Good.Key);
    const uint16_t ProxyPort = UnusedLoopbackPort();
    const auto Proxy = StartTinyproxy(Dir / "proxy", ProxyPort);
    ASSERT_TRUE(Server && Proxy);
    SetBaseUrlsForTesting("https://localhost:" + std::to_string(ServerPort) + "/lists/",
                          Site->Url("club/"));
    {
        const TScopedVariable Variable("https_proxy", "127.0.0.1:" + std::to_string(ProxyPort));
        EXPECT_EQ(FetchedRows(), Lines{"Tunnelled"});
    }
    // The proxy is really on the way: pointed at a port where none listens, the download fails.
    const TScopedVariable Variable("https_proxy",
                                   "127.0.0.1:" + std::to_string(UnusedLoopbackPort()));
    Main->Copies.SetFolder("");  // no offline copy to fall back on
    EXPECT_EQ(FetchedRows(), Lines{});
    EXPECT_EQ(ErrorTexts().size(), 1u);
}

}  // namespace
