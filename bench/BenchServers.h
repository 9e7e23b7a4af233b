#pragma once
// Real web servers on loopback for the benchmarks, each serving one folder of generated files.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "support/ChildProcess.h"

class TBenchSite {
public:
    // Makes a folder holding "big.bin" of BigBytes and "small.txt" of 100 bytes.
    explicit TBenchSite(size_t BigBytes);
    ~TBenchSite();
    TBenchSite(const TBenchSite&) = delete;
    TBenchSite& operator=(const TBenchSite&) = delete;

    // Adds a file of Bytes at Path (below the served folder, sub-folders made as needed).
    void AddFile(const std::string& Path, const std::string& Bytes);
    const std::filesystem::path& Folder() const { return Root; }

    // Serves the folder with nginx or python's http.server; false when it cannot.
    bool StartNginx();
    bool StartPython();
    // Serves it with nginx over TLS, with a certificate for localhost from an authority made for
    // the run; Authority() names the authority's file for the clients to trust.
    bool StartNginxTls();
    const std::filesystem::path& Authority() const { return FAuthority; }
    // An http URL, or an https one to localhost once served over TLS.
    std::string Url(const std::string& Path) const;
    uint16_t Port() const { return FPort; }

private:
    std::filesystem::path Root;
    uint16_t FPort = 0;
    bool FTls = false;
    std::filesystem::path FAuthority;
    std::unique_ptr<TChildProcess> Server;
};

// Seconds that Run took.
template <class F>
double Seconds(F&& Run) {
    const auto Start = std::chrono::steady_clock::now();
    Run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// Seconds that a shell command took, or a negative value when it failed.
double TimeCommand(const std::string& Command);
