/*
 * Builds each certificate by writing an openssl configuration file and running the openssl command
 * through RunProgram, with each step's exit code deciding success. The constructor makes the two
 * authorities first, then the server certificates that read their files, and stops at the first
 * failure. TScopedTrust points SSL_CERT_FILE at the given file and SSL_CERT_DIR at its folder,
 * then restores or unsets both on destruction.
 */
#include "support/TestCertificates.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#include "support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

// The configuration every openssl call reads; Names becomes the subject alternative names.
std::string Config(const std::string& Names) {
    // The authority section makes a certificate able to sign others. The server section makes a
    // TLS server leaf with the given alternative names. The ca, own and any sections give "openssl
    // ca" its database, serial file and a policy that needs only a common name.
    return "[req]\ndistinguished_name = dn\n[dn]\n"
           "[authority]\nbasicConstraints = critical,CA:TRUE\n"
           "keyUsage = critical,keyCertSign,cRLSign\nsubjectKeyIdentifier = hash\n"
           "[server]\nbasicConstraints = CA:FALSE\nkeyUsage = critical,digitalSignature\n"
           "extendedKeyUsage = serverAuth\nsubjectAltName = " +
           Names +
           "\n"
           "[ca]\ndefault_ca = own\n[own]\ndatabase = index.txt\nnew_certs_dir = .\n"
           "serial = serial\ndefault_md = sha256\npolicy = any\n[any]\ncommonName = supplied\n";
}

// Each key is a new elliptic-curve key on the prime256v1 curve, written without a passphrase
// because of -nodes.
const std::vector<std::string> NewKey = {"-newkey", "ec", "-pkeyopt",
                                         "ec_paramgen_curve:prime256v1", "-nodes"};

}  // namespace

TTestCertificates::TTestCertificates(const fs::path& Dir) : FDir(Dir) {
    FAuthority = Dir / "authority.pem";
    // The && chain stops at the first failed step, leaving FMade false. Authorities come first
    // because the server steps read their key and pem files.
    FMade = MakeAuthority("authority", "/CN=Kelvara Test Authority") &&
            MakeAuthority("stranger", "/CN=Unknown Authority") &&
            MakeServer(Good, "good", "DNS:localhost,IP:127.0.0.1,IP:::1", "authority") &&
            MakeServer(WrongHost, "wronghost", "DNS:elsewhere.example", "authority") &&
            MakeServer(Expired, "expired", "DNS:localhost", "authority", true) &&
            MakeServer(SelfSigned, "selfsigned", "DNS:localhost", "") &&
            MakeServer(Untrusted, "untrusted", "DNS:localhost", "stranger");
}

bool TTestCertificates::Run(const std::string& Name, std::vector<std::string> Args,
                            const std::string& Names) {
    // Every step rewrites Name.cnf, so the file that x509 later reads through -extfile holds the
    // Names of this same certificate.
    const fs::path Cnf = FDir / (Name + ".cnf");
    std::ofstream(Cnf) << Config(Names);
    // x509 reads its extensions from -extfile; the others take the whole configuration.
    if (Args.front() != "x509") Args.insert(Args.begin() + 1, {"-config", Cnf.string()});
    // For example, {"req", "-x509", ...} becomes {"openssl", "req", "-config", "<Dir>/<Name>.cnf",
    // "-x509", ...}.
    Args.insert(Args.begin(), "openssl");
    // Code stays -1 unless RunProgram sets it, so a program with no exit status counts as a
    // failure.
    int Code = -1;
    RunProgram(Args, &Code);
    return Code == 0;
}

bool TTestCertificates::MakeAuthority(const std::string& Name, const std::string& Subject) {
    // A self-signed authority, valid for two days, using the authority extensions.
    std::vector<std::string> Args = {"req", "-x509", "-extensions", "authority", "-days", "2",
                                     "-subj", Subject};
    Args.insert(Args.end(), NewKey.begin(), NewKey.end());
    Args.insert(Args.end(), {"-keyout", (FDir / (Name + ".key")).string(), "-out",
                             (FDir / (Name + ".pem")).string()});
    return Run(Name, Args);
}

bool TTestCertificates::MakeServer(TServerCert& Out, const std::string& Name,
                                   const std::string& Names, const std::string& Issuer,
                                   bool ExpiredLongAgo) {
    // The output paths are set before any step runs, so they are filled in even when a step fails.
    Out.Cert = FDir / (Name + ".pem");
    Out.Key = FDir / (Name + ".key");
    const std::string Csr = (FDir / (Name + ".csr")).string();
    std::vector<std::string> Args = {"req", "-subj", "/CN=" + Name};
    Args.insert(Args.end(), NewKey.begin(), NewKey.end());
    Args.insert(Args.end(), {"-keyout", Out.Key.string()});
    // With no issuer, one req -x509 call makes a self-signed leaf, writing both its key and its
    // certificate.
    if (Issuer.empty()) {
        Args.insert(Args.end(), {"-x509", "-extensions", "server", "-days", "2", "-out",
                                 Out.Cert.string()});
        return Run(Name, Args, Names);
    }
    // Otherwise the key and a signing request are made first, and the issuer signs the request
    // afterwards.
    Args.insert(Args.end(), {"-new", "-out", Csr});
    if (!Run(Name, Args, Names)) return false;
    // The issuer's files are found by name, so that authority must already have been made in the
    // same Dir.
    const std::string CaCert = (FDir / (Issuer + ".pem")).string();
    const std::string CaKey = (FDir / (Issuer + ".key")).string();
    if (ExpiredLongAgo) {
        // Only "openssl ca" sets a validity period in the past; it wants its database files.
        std::ofstream(FDir / "index.txt").close();
        std::ofstream(FDir / "serial") << "10\n";
        const fs::path Here = fs::current_path();
        // openssl ca finds index.txt, serial and new_certs_dir relative to the working directory,
        // so the folder is switched for this call and then switched back.
        fs::current_path(FDir);
        // -batch answers every prompt, and -notext writes only the encoded certificate.
        const bool Ok = Run(Name, {"ca", "-batch", "-notext", "-cert", CaCert, "-keyfile", CaKey,
                                   "-in", Csr, "-out", Out.Cert.string(), "-extensions",
                                   "server", "-startdate", "20200101000000Z", "-enddate",
                                   "20200201000000Z"},
                            Names);
        fs::current_path(Here);
        return Ok;
    }
    // x509 -req signs the request with the issuer's key and takes the server extensions from this
    // step's Name.cnf.
    return Run(Name,
               {"x509", "-req", "-in", Csr, "-CA", CaCert, "-CAkey", CaKey, "-set_serial", "2",
                "-days", "2", "-extensions", "server", "-extfile",
                (FDir / (Name + ".cnf")).string(), "-out", Out.Cert.string()},
               Names);
}

// Records whether each variable existed, since an absent variable is unset again on restore while
// an existing one gets its old value back.
TScopedTrust::TScopedTrust(const fs::path& File) {
    const char* OldFile = std::getenv("SSL_CERT_FILE");
    const char* OldDir = std::getenv("SSL_CERT_DIR");
    FHadFile = OldFile != nullptr;
    FHadDir = OldDir != nullptr;
    if (OldFile) FOldFile = OldFile;
    if (OldDir) FOldDir = OldDir;
    // The overwrite flag 1 replaces any value already set.
    setenv("SSL_CERT_FILE", File.c_str(), 1);
    // A folder with no certificates: the system's own authorities are not this test's.
    setenv("SSL_CERT_DIR", File.parent_path().c_str(), 1);
}

TScopedTrust::~TScopedTrust() {
    if (FHadFile)
        setenv("SSL_CERT_FILE", FOldFile.c_str(), 1);
    else
        unsetenv("SSL_CERT_FILE");
    if (FHadDir)
        setenv("SSL_CERT_DIR", FOldDir.c_str(), 1);
    else
        unsetenv("SSL_CERT_DIR");
}
