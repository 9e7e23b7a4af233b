#pragma once
// An authority and server certificates made by the openssl command in a scratch folder when a
// test starts, so that nothing secret lives in the sources. The authority is what a test trusts
// (through SSL_CERT_FILE); each server certificate is wrong in one way, or right.
#include <filesystem>
#include <string>
#include <vector>

class TTestCertificates {
public:
    struct TServerCert {
        std::filesystem::path Cert, Key;
    };

    // Makes everything in Dir, which must exist; Made() tells whether openssl did it all.
    explicit TTestCertificates(const std::filesystem::path& Dir);
    bool Made() const { return FMade; }
    const std::filesystem::path& Authority() const { return FAuthority; }

    TServerCert Good;        // for localhost and 127.0.0.1, from the authority
    TServerCert WrongHost;   // for elsewhere.example only, from the authority
    TServerCert Expired;     // for localhost, from the authority, expired in 2020
    TServerCert SelfSigned;  // for localhost, signed by its own key
    TServerCert Untrusted;   // for localhost, from an authority no test trusts

private:
    bool MakeAuthority(const std::string& Name, const std::string& Subject);
    bool MakeServer(TServerCert& Out, const std::string& Name, const std::string& Names,
                    const std::string& Issuer, bool ExpiredLongAgo = false);
    bool Run(const std::string& Name, std::vector<std::string> Args,
             const std::string& Names = "DNS:localhost");

    std::filesystem::path FDir, FAuthority;
    bool FMade = false;
};

// Makes the calling process trust only File's authorities while it lives.
class TScopedTrust {
public:
    explicit TScopedTrust(const std::filesystem::path& File);
    ~TScopedTrust();
    TScopedTrust(const TScopedTrust&) = delete;
    TScopedTrust& operator=(const TScopedTrust&) = delete;

private:
    std::string FOldFile, FOldDir;
    bool FHadFile, FHadDir;
};
