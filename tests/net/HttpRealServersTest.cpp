/*
 * Runs the HTTP client against real web servers that serve a temporary document tree on a loopback
 * port, and skips each test when its server program is not installed. Each server test fetches a
 * 300000-byte binary file, a folder path that the server redirects, and a missing file. It checks
 * the status, length, content, relocation count and 404 failure of each. The form test posts from
 * a stream positioned past its first bytes, both directly and through a relocated path, and
 * expects the echo to hold exactly the bytes from that position on.
 */
#include <filesystem>
#include <fstream>

#include "HttpFixture.h"
#include "support/WebServers.h"

namespace {

namespace fs = std::filesystem;

// A document tree served by a real web server: a file, a folder with an index, nothing else.
class RealServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the tree after the process id gives tests running in separate processes separate
        // trees.
        Root = fs::temp_directory_path() / ("kv-http-" + std::to_string(getpid()));
        fs::create_directories(Root / "www" / "dir");
        // The values run from 0 to 250 in a pattern that does not repeat every 256 bytes, so zero
        // bytes are included and any dropped or shifted byte changes the content. For example, I=1
        // gives 7919 % 251 = 138.
        for (size_t I = 0; I < 300000; ++I) Document += static_cast<char>((I * 7919) % 251);
        std::ofstream(Root / "www" / "doc.bin", std::ios::binary) << Document;
        std::ofstream(Root / "www" / "dir" / "index.html") << "<p>index</p>";
        Port = UnusedLoopbackPort();
    }
    // Each test builds the tree afresh in SetUp, so the whole tree is removed after every test.
    void TearDown() override { fs::remove_all(Root); }

    std::string Url(const std::string& Path) const {
        return "http://127.0.0.1:" + std::to_string(Port) + Path;
    }

    // Fetches the three kinds of answer every server gives.
    void FetchDocumentRedirectAndMissing() {
        THttpCli Http;
        Http.SetTimeout(20);
        TMemoryStream Got;
        Http.SetRcvdStream(&Got);
        int Relocations = 0;
        Http.OnLocationChange = [&](TObject*) { ++Relocations; };

        Http.SetURL(Url("/doc.bin"));
        EXPECT_EQ(GetFailure(Http), "");
        EXPECT_EQ(Http.StatusCode(), 200);
        EXPECT_EQ(Http.ContentLength(), static_cast<int64_t>(Document.size()));
        // EXPECT_TRUE keeps a mismatch from printing both 300000-byte strings; only the received
        // size is reported.
        EXPECT_TRUE(Got.Data() == Document) << Got.Data().size() << " bytes";

        Got.Clear();
        Http.SetURL(Url("/dir"));  // a folder without its slash is redirected
        EXPECT_EQ(GetFailure(Http), "");
        EXPECT_EQ(Relocations, 1);
        EXPECT_EQ(Http.StatusCode(), 200);
        EXPECT_EQ(Got.Data(), "<p>index</p>");
        EXPECT_EQ(Http.DocName(), "dir");

        Http.SetURL(Url("/missing.htm"));
        const std::string Failure = GetFailure(Http);
        // The reason text after the code differs between servers, so the test checks only that
        // some text follows the code.
        EXPECT_EQ(Failure.substr(0, 4), "404 ");
        EXPECT_GT(Failure.size(), 4u);
    }

    fs::path Root;
    std::string Document;
    uint16_t Port = 0;
};

}  // namespace

TEST_F(RealServerTest, PythonHttpServer) {
    if (FindProgram("python3").empty()) GTEST_SKIP() << "python3 is not installed";
    const auto Server = StartPythonServer(Root / "www", Port);
    ASSERT_TRUE(Server);
    FetchDocumentRedirectAndMissing();
}

TEST_F(RealServerTest, Nginx) {
    if (FindProgram("nginx").empty()) GTEST_SKIP() << "nginx is not installed";
    const auto Server = StartNginx(Root, Port);
    ASSERT_TRUE(Server);
    FetchDocumentRedirectAndMissing();
}

TEST(RealFormServer, APostFromAPositionedStreamAndARelocatedPostArriveWhole) {
    if (FindProgram("python3").empty()) GTEST_SKIP() << "python3 is not installed";
    const uint16_t Port = UnusedLoopbackPort();
    const auto Server = StartPythonEchoServer(Port);
    ASSERT_TRUE(Server);
    // "skipped=yes&" is exactly 12 bytes, the part that SetPosition(12) passes over, so the echo
    // must equal Form.substr(12).
    std::string Form = "skipped=yes&";
    for (int I = 0; Form.size() < 20000; ++I) Form += "field" + std::to_string(I) + "=value&";
    for (const char* Path : {"/echo", "/moved"}) {
        THttpCli Http;
        Http.SetTimeout(5);  // a server still waiting for body bytes shows as a time-out
        TMemoryStream Post, Got;
        Post.WriteBuffer(Form.data(), static_cast<int64_t>(Form.size()));
        Post.SetPosition(12);
        Http.SetSendStream(&Post);
        Http.SetRcvdStream(&Got);
        Http.SetURL("http://127.0.0.1:" + std::to_string(Port) + Path);
        Http.DoRequestSync(httpPost);
        EXPECT_EQ(Http.StatusCode(), 200) << Path << ": " << Http.ReasonPhrase();
        EXPECT_TRUE(Got.Data() == Form.substr(12)) << Path << ": " << Got.Data().size() << " bytes";
    }
}
