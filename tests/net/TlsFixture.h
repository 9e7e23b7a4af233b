#pragma once
// What the TLS tests share: certificates made once per test program, trust in their authority
// alone for each test, and nginx on loopback serving one folder over TLS or in the clear.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/ChildProcess.h"
#include "support/TestCertificates.h"
#include "support/TestServer.h"
#include "support/WebServers.h"

class TlsTest : public ::testing::Test {
protected:
    using TServerCert = TTestCertificates::TServerCert;

    static void SetUpTestSuite() {
        // A folder of its own for each suite: the trust a process has loaded for a file of
        // authorities stays with that file's name.
        static int Suites = 0;
        Dir() = std::filesystem::temp_directory_path() /
                ("kv-tls-" + std::to_string(getpid()) + "-" + std::to_string(++Suites));
        std::filesystem::create_directories(Dir() / "certs");
        std::filesystem::create_directories(Dir() / "www");
        std::ofstream(Dir() / "www" / "doc.bin", std::ios::binary) << Document();
        Certs() = std::make_unique<TTestCertificates>(Dir() / "certs");
    }
    static void TearDownTestSuite() {
        Certs().reset();
        std::filesystem::remove_all(Dir());
    }
    void SetUp() override {
        if (FindProgram("nginx").empty() || FindProgram("openssl").empty())
            GTEST_SKIP() << "nginx or openssl is not installed";
        ASSERT_TRUE(Certs()->Made()) << "openssl did not make the test certificates";
        Trust = std::make_unique<TScopedTrust>(Certs()->Authority());
    }

    static std::filesystem::path& Dir() {
        static std::filesystem::path D;
        return D;
    }
    static std::unique_ptr<TTestCertificates>& Certs() {
        static std::unique_ptr<TTestCertificates> C;
        return C;
    }
    // 300000 bytes of every value, line endings among them.
    static const std::string& Document() {
        static const std::string D = [] {
            std::string S;
            for (size_t I = 0; I < 300000; ++I) S += static_cast<char>((I * 7919) % 251);
            return S;
        }();
        return D;
    }

    // nginx in a folder of its own serving the shared one, over TLS with Cert or in the clear
    // without; null when it did not start. Port gets its port.
    std::unique_ptr<TChildProcess> Serve(const TServerCert* Cert, uint16_t& Port,
                                         const std::string& Directives = "") {
        static int Servers = 0;  // across the cases of the program, which share Dir
        const std::filesystem::path Own = Dir() / ("nginx" + std::to_string(++Servers));
        std::filesystem::create_directories(Own);
        std::filesystem::create_directory_symlink(Dir() / "www", Own / "www");
        Port = UnusedLoopbackPort();
        return Cert ? StartNginxTls(Own, Port, Cert->Cert, Cert->Key, Directives)
                    : StartNginx(Own, Port, Directives);
    }

    std::unique_ptr<TScopedTrust> Trust;
};
