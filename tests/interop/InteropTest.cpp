// The client side by side with curl against real servers and proxies on loopback: every case
// fetches the same URL with both and fails on any disagreement in final status, body bytes,
// document name, relocations followed and authentication challenges, beyond the deliberate
// differences named beside the cases they concern. The servers and proxies start once for the
// whole program, each on a port of its own that is never the scheme's default, so a client that
// drops the port goes somewhere else and is caught.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "net/HttpProt.h"
#include "support/ChildProcess.h"
#include "support/Pump.h"
#include "support/TestServer.h"
#include "support/WebServers.h"

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

enum TPeerId : uint8_t { Apache, Nginx, Lighttpd, BusyBox, Python, Tinyproxy, Squid, PeerCount };
// A case's server that is no peer: a loopback port where nothing listens.
constexpr TPeerId Nobody = PeerCount;

constexpr const char* PeerNames[PeerCount] = {"apache2", "nginx",     "lighttpd", "busybox",
                                              "python3", "tinyproxy", "squid"};
constexpr const char* User = "member";
constexpr const char* Password = "club";

std::string ReadFile(const fs::path& Name) {
    std::ifstream In(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& Name, const std::string& Bytes) {
    fs::create_directories(Name.parent_path());
    std::ofstream(Name, std::ios::binary) << Bytes;
}

std::string Lower(std::string S) {
    std::transform(S.begin(), S.end(), S.begin(), [](unsigned char C) { return std::tolower(C); });
    return S;
}

// Bytes with every value, line endings among them, and no period a server could compress away.
std::string Noise(size_t Size, unsigned Seed) {
    std::string S(Size, '\0');
    uint32_t X = Seed * 2654435761u + 1;
    for (auto& C : S) {
        X = X * 1664525u + 1013904223u;
        C = static_cast<char>(X >> 24);
    }
    return S;
}

// Every server and proxy of the program, started once before the first case.
class TPeers : public ::testing::Environment {
public:
    struct TPeer {
        fs::path Dir;
        uint16_t Port = 0;
        bool Installed = false;
        std::unique_ptr<TChildProcess> Process;
    };

    void SetUp() override {
        Root = fs::temp_directory_path() / ("kv-interop-" + std::to_string(getpid()));
        fs::remove_all(Root);
        fs::create_directories(Root);
        std::set<uint16_t> Taken;
        auto NewPort = [&] {
            uint16_t Port = 0;
            while (Port == 0 || Port == 80 || !Taken.insert(Port).second)
                Port = UnusedLoopbackPort();
            return Port;
        };
        for (int I = 0; I < PeerCount; ++I) {
            Peers[I].Dir = Root / PeerNames[I];
            Peers[I].Port = NewPort();
            Peers[I].Installed = !FindProgram(PeerNames[I]).empty();
            fs::create_directories(Peers[I].Dir);
            if (I < Tinyproxy) WriteSite(Peers[I].Dir / "www", PeerNames[I]);
        }
        UnusedPort = NewPort();
        RunProgram({"htpasswd", "-b", "-c", "-m", (Root / "htpasswd").string(), User, Password});
        // Apache, tinyproxy and squid drop root for users of their own, who must read all this.
        for (const auto& Entry : fs::recursive_directory_iterator(Root))
            chmod(Entry.path().c_str(), Entry.is_directory() ? 0755 : 0644);
        chmod(Root.c_str(), 0755);

        const std::string Htpasswd = (Root / "htpasswd").string();
        // Apache's Redirect takes only absolute targets: its relative one is the as-is file.
        const std::string ApacheRules = R"(AddHandler send-as-is asis
Redirect 302 /old2 /page.html
<Location /private/>
  AuthType Basic
  AuthName "Apache realm"
  AuthUserFile )" + Htpasswd + R"(
  Require valid-user
</Location>)";
        const std::string NginxRules = R"(absolute_redirect off;
location /a/ {
  location = /a/b/old { return 302 ../page.html; }
  location = /a/b/bare { return 302 page.html; }
}
location /private/ { auth_basic "Club realm"; auth_basic_user_file )" +
                                       Htpasswd + "; }";
        const std::string LighttpdRules = R"(server.modules = ("mod_redirect")
url.redirect = ("^/a/b/old$" => "../page.html")
url.redirect-code = 302)";
        Peers[Apache].Process = StartApache(Peers[Apache].Dir, Peers[Apache].Port, ApacheRules);
        Peers[Nginx].Process = StartNginx(Peers[Nginx].Dir, Peers[Nginx].Port, NginxRules);
        Peers[Lighttpd].Process =
            StartLighttpd(Peers[Lighttpd].Dir, Peers[Lighttpd].Port, LighttpdRules);
        Peers[BusyBox].Process = StartBusyBoxHttpd(Peers[BusyBox].Dir, Peers[BusyBox].Port);
        Peers[Python].Process = StartPythonServer(Peers[Python].Dir / "www", Peers[Python].Port);
        Peers[Tinyproxy].Process = StartTinyproxy(Peers[Tinyproxy].Dir, Peers[Tinyproxy].Port);
        Peers[Squid].Process = StartSquid(Peers[Squid].Dir, Peers[Squid].Port);
    }

    void TearDown() override {
        // squid takes a few seconds to wind down: all are told at once, then waited for.
        for (auto& P : Peers)
            if (P.Process) P.Process->RequestStop();
        for (auto& P : Peers) P.Process.reset();
        std::error_code Ignored;
        fs::remove_all(Root, Ignored);
    }

    // The same tree on every server, each page naming its server, so that a download from the
    // wrong one shows in the bytes.
    static void WriteSite(const fs::path& Www, const std::string& Server) {
        WriteFile(Www / "page.html", "<p>page of " + Server + "</p>\n");
        WriteFile(Www / "a" / "page.html", "<p>a/page of " + Server + "</p>\n");
        WriteFile(Www / "a" / "b" / "page.html", "<p>a/b/page of " + Server + "</p>\n");
        WriteFile(Www / "dir" / "index.html", "<p>index of " + Server + "</p>\n");
        WriteFile(Www / "private" / "page.html", "<p>members of " + Server + "</p>\n");
        WriteFile(Www / "empty.txt", "");
        WriteFile(Www / "tiny.txt", "K");
        WriteFile(Www / "2k.bin", Noise(2048, 2));
        WriteFile(Www / "big.bin", Noise(3 * 1024 * 1024 + 7, 3));
        WriteFile(Www / "a" / "b" / "old.asis",
                  "Status: 302 Found\nLocation: ../page.html\nContent-Type: text/html\n\nmoved\n");
    }

    // Why the peer cannot serve a case, or "" when it can.
    std::string Trouble(TPeerId Id) const {
        if (Id == Nobody) return "";
        const TPeer& P = Peers[Id];
        if (P.Process) return "";
        std::string Why = std::string(PeerNames[Id]) + " did not come up on port " +
                          std::to_string(P.Port) + "; its log:\n";
        for (const char* Log : {"error.log", "cache.log"}) Why += ReadFile(P.Dir / Log);
        return Why;
    }

    fs::path Root;
    std::array<TPeer, PeerCount> Peers;
    uint16_t UnusedPort = 0;
};

TPeers* const Peers = static_cast<TPeers*>(::testing::AddGlobalTestEnvironment(new TPeers));

struct TCase {
    std::string Name;
    TPeerId Server;
    std::string Path;
    int32_t Status = 200;  // what both must end with
    int Relocations = 0;   // followed by both
    TPeerId Proxy = Nobody;
    THttpRequest Method = httpGet;
    bool Login = false;      // sends the right user name and password
    std::string Realm = {};  // of the challenge a 401 must carry
};

void PrintTo(const TCase& C, std::ostream* Os) {
    *Os << C.Name;
}

// What one side ended with.
struct TOutcome {
    int32_t Status = -1;
    int Relocations = 0;
    std::string Body;
    std::string DocName;
    std::vector<std::string> Challenges;  // WWW-Authenticate values of the final response
};

std::string UrlOf(const TCase& C) {
    const uint16_t Port = C.Server == Nobody ? Peers->UnusedPort : Peers->Peers[C.Server].Port;
    return "http://127.0.0.1:" + std::to_string(Port) + C.Path;
}

TOutcome RunCurl(const TCase& C) {
    const fs::path Out = Peers->Root / "curl";
    const fs::path Header = Peers->Root / "curl-header";
    fs::remove_all(Out);
    fs::remove(Header);
    fs::create_directories(Out);
    // -O names the file as the client names its document: after the first URL's last segment,
    // whatever relocations follow.
    std::vector<std::string> Argv{"curl",
                                  "--http1.0",
                                  "-s",
                                  "-L",
                                  "--max-time",
                                  "30",
                                  "-O",
                                  "--output-dir",
                                  Out.string(),
                                  "-D",
                                  Header.string(),
                                  "-w",
                                  "%{http_code} %{num_redirects} %{filename_effective}"};
    if (C.Method == httpHead) Argv.push_back("-I");
    if (C.Proxy != Nobody)
        Argv.insert(Argv.end(),
                    {"-x", "http://127.0.0.1:" + std::to_string(Peers->Peers[C.Proxy].Port)});
    if (C.Login) Argv.insert(Argv.end(), {"-u", std::string(User) + ":" + Password});
    Argv.push_back(UrlOf(C));

    TOutcome R;
    std::istringstream Written(RunProgram(Argv));
    std::string File;
    Written >> R.Status >> R.Relocations >> File;
    R.DocName = fs::path(File).filename().string();
    // With -I the file holds the header; a reply to HEAD has no body.
    if (C.Method != httpHead && !R.DocName.empty()) R.Body = ReadFile(Out / R.DocName);

    // -D keeps the header of every response followed; the last one is the final response's.
    std::vector<std::string> Lines = SplitLines(ReadFile(Header));
    for (auto& Line : Lines) {
        if (Line.compare(0, 5, "HTTP/") == 0) R.Challenges.clear();
        if (Lower(Line.substr(0, 17)) == "www-authenticate:") {
            const size_t Value = Line.find_first_not_of(' ', 17);
            R.Challenges.push_back(Value == std::string::npos ? "" : Line.substr(Value));
        }
    }
    return R;
}

// The client's side, with the events the comparison needs.
struct TClientRun {
    TOutcome Outcome;
    std::string Reason;
    std::vector<std::string> Header;
    bool Ended = false;
    int Done = 0, DocBegin = 0, DocEnd = 0;
    int64_t DocBytes = 0;
};

TClientRun RunClient(const TCase& C) {
    TClientRun R;
    THttpCli Http;
    TMemoryStream Body;
    Http.SetTimeout(10);  // a hang shows as a failure, not as a stuck program
    Http.SetRcvdStream(&Body);
    Http.SetURL(UrlOf(C));
    if (C.Proxy != Nobody) {
        Http.SetProxy("127.0.0.1");
        Http.SetProxyPort(std::to_string(Peers->Peers[C.Proxy].Port));
    }
    if (C.Login) {
        Http.SetUsername(User);
        Http.SetPassword(Password);
    }
    Http.OnLocationChange = [&](TObject*) { ++R.Outcome.Relocations; };
    Http.OnDocBegin = [&](TObject*) { ++R.DocBegin; };
    Http.OnDocData = [&](TObject*, const void*, int32_t Len) { R.DocBytes += Len; };
    Http.OnDocEnd = [&](TObject*) { ++R.DocEnd; };
    Http.OnRequestDone = [&](TObject*, THttpRequest, uint16_t) { ++R.Done; };
    Http.DoRequestAsync(C.Method);
    R.Ended = PumpUntil([&] { return R.Done > 0; }, 30000);
    R.Outcome.Status = Http.StatusCode();
    R.Reason = Http.ReasonPhrase();
    R.Outcome.Body = Body.Data();
    R.Outcome.DocName = Http.DocName();
    R.Outcome.Challenges = Http.AuthChallenges().Items();
    R.Header = Http.RcvdHeader().Items();
    if (!R.Ended) Http.Abort();
    return R;
}

std::string Difference(const std::string& Ours, const std::string& Theirs) {
    const auto Mismatch = std::mismatch(Ours.begin(), Ours.end(), Theirs.begin(), Theirs.end());
    return "the client has " + std::to_string(Ours.size()) + " bytes, curl " +
           std::to_string(Theirs.size()) + "; they part at byte " +
           std::to_string(Mismatch.first - Ours.begin());
}

class InteropTest : public ::testing::TestWithParam<TCase> {};

TEST_P(InteropTest, ClientAgreesWithCurl) {
    const TCase& C = GetParam();
    for (const TPeerId Id : {C.Server, C.Proxy}) {
        if (Id != Nobody && !Peers->Peers[Id].Installed)
            GTEST_SKIP() << PeerNames[Id] << " is not installed (scripts/install-deps)";
        ASSERT_EQ(Peers->Trouble(Id), "");
    }
    SCOPED_TRACE((C.Method == httpHead ? "HEAD " : "GET ") + UrlOf(C) +
                 (C.Proxy == Nobody ? "" : std::string(" through ") + PeerNames[C.Proxy]));
    const TOutcome Curl = RunCurl(C);
    const TClientRun Run = RunClient(C);
    const TOutcome& Ours = Run.Outcome;
    ASSERT_TRUE(Run.Ended) << "no OnRequestDone within 30 s";
    EXPECT_EQ(Run.Done, 1);

    // curl against the case's own expectation first, so that a broken set-up cannot pass as
    // agreement.
    EXPECT_EQ(Curl.Status, C.Status) << "curl";
    EXPECT_EQ(Curl.Relocations, C.Relocations) << "curl";
    if (C.Server == Nobody) {
        // Deliberate: a failure on this side is 404 with the reason, where curl says 000.
        EXPECT_EQ(Ours.Status, 404);
        EXPECT_NE(Run.Reason, "");
    } else {
        EXPECT_EQ(Ours.Status, Curl.Status) << "the client's reason: " << Run.Reason;
    }
    EXPECT_EQ(Ours.Relocations, Curl.Relocations) << "OnLocationChange";
    EXPECT_EQ(Ours.DocName, Curl.DocName) << "DocName";
    EXPECT_EQ(Ours.Challenges, Curl.Challenges) << "AuthChallenges";
    if (!C.Realm.empty()) {
        EXPECT_THAT(Curl.Challenges, Contains(HasSubstr("realm=\"" + C.Realm + "\"")));
        EXPECT_THAT(Run.Header, Contains(HasSubstr("realm=\"" + C.Realm + "\""))) << "RcvdHeader";
    }

    if (C.Method == httpHead || Curl.Status >= 400 || C.Server == Nobody) {
        // Deliberate for a status of 400 or more: curl keeps the server's error page, the client
        // delivers no body with it.
        EXPECT_EQ(Ours.Body.size(), 0u) << "bytes in RcvdStream";
        EXPECT_EQ(Run.DocBegin + Run.DocEnd + Run.DocBytes, 0)
            << "document events: OnDocBegin " << Run.DocBegin << ", OnDocEnd " << Run.DocEnd
            << ", OnDocData bytes " << Run.DocBytes;
    } else {
        EXPECT_TRUE(Ours.Body == Curl.Body) << Difference(Ours.Body, Curl.Body);
        // The events tell what reached the stream: one document, begun and ended once.
        const int Documents = Ours.Body.empty() ? 0 : 1;
        EXPECT_EQ(Run.DocBegin, Documents) << "OnDocBegin";
        EXPECT_EQ(Run.DocEnd, Documents) << "OnDocEnd";
        EXPECT_EQ(Run.DocBytes, static_cast<int64_t>(Ours.Body.size())) << "OnDocData";
    }
}

std::vector<TCase> Cases() {
    // Name, server, path, final status, relocations, proxy, method, login, realm.
    std::vector<TCase> All = {
        // Apache builds these relocations from the Host line, port included.
        {"ApacheDirectoryRedirect", Apache, "/dir", 200, 1},
        {"ApacheAbsolutePathRedirect", Apache, "/old2", 200, 1},
        {"ApacheRelativeRedirect", Apache, "/a/b/old.asis", 200, 1},
        {"ApacheDirectoryRedirectThroughSquid", Apache, "/dir", 200, 1, Squid},
        // For a 401 curl keeps the server's error page; the client deliberately delivers no body
        // with a status of 400 or more.
        {"ApacheRealm", Apache, "/private/page.html", 401, 0, Nobody, httpGet, false,
         "Apache realm"},
        {"ApacheLogin", Apache, "/private/page.html", 200, 0, Nobody, httpGet, true},

        {"NginxRelativeRedirect", Nginx, "/a/b/old", 200, 1},
        {"NginxRelativeRedirectThroughTinyproxy", Nginx, "/a/b/old", 200, 1, Tinyproxy},
        {"NginxRelativeRedirectThroughSquid", Nginx, "/a/b/old", 200, 1, Squid},
        {"NginxBareNameRedirect", Nginx, "/a/b/bare", 200, 1},
        {"NginxRealm", Nginx, "/private/page.html", 401, 0, Nobody, httpGet, false, "Club realm"},
        {"NginxRealmThroughSquid", Nginx, "/private/page.html", 401, 0, Squid, httpGet, false,
         "Club realm"},
        {"NginxLogin", Nginx, "/private/page.html", 200, 0, Nobody, httpGet, true},
        {"NginxHead", Nginx, "/2k.bin", 200, 0, Nobody, httpHead},

        {"LighttpdRelativeRedirect", Lighttpd, "/a/b/old", 200, 1},
        {"LighttpdRelativeRedirectThroughTinyproxy", Lighttpd, "/a/b/old", 200, 1, Tinyproxy},
        {"LighttpdRelativeRedirectThroughSquid", Lighttpd, "/a/b/old", 200, 1, Squid},

        // BusyBox sends the body with its reply to HEAD.
        {"BusyBoxHead", BusyBox, "/2k.bin", 200, 0, Nobody, httpHead},
        {"BusyBoxThroughTinyproxy", BusyBox, "/page.html", 200, 0, Tinyproxy},
        {"BusyBoxThroughSquid", BusyBox, "/page.html", 200, 0, Squid},
        {"PythonDirectoryRedirect", Python, "/dir", 200, 1},
        {"BigThroughTinyproxy", Nginx, "/big.bin", 200, 0, Tinyproxy},
        {"BigThroughSquid", Nginx, "/big.bin", 200, 0, Squid},
        // Deliberately a 404 with the reason on this side, where curl says 000.
        {"RefusedConnection", Nobody, "/page.html", 0},
    };
    const std::pair<const char*, const char*> Files[] = {
        {"Empty", "/empty.txt"}, {"Tiny", "/tiny.txt"}, {"2K", "/2k.bin"}, {"Big", "/big.bin"}};
    const std::pair<TPeerId, const char*> Servers[] = {{Apache, "Apache"},
                                                       {Nginx, "Nginx"},
                                                       {Lighttpd, "Lighttpd"},
                                                       {BusyBox, "BusyBox"},
                                                       {Python, "Python"}};
    for (const auto& [Id, Server] : Servers)
        for (const auto& [File, Path] : Files)
            All.push_back({std::string(Server) + "Get" + File, Id, Path});
    return All;
}

INSTANTIATE_TEST_SUITE_P(Real, InteropTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TCase>& Info) {
                             return Info.param.Name;
                         });

}  // namespace
