#pragma once
// Real web servers on loopback for the benchmarks, each serving one folder of generated files.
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
    std::string Url(const std::string& Path) const;
    uint16_t Port() const { return FPort; }

private:
    std::filesystem::path Root;
    uint16_t FPort = 0;
    std::unique_ptr<TChildProcess> Server;
};

// Seconds that a shell command took, or a negative value when it failed.
double TimeCommand(const std::string& Command);
