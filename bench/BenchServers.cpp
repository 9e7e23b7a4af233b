/*
 * Builds a temporary folder of generated files and serves it from a child web server on a loopback
 * port. The constructor writes the files and AddFile adds more. StartNginx or StartPython picks
 * the port that Url uses. The destructor stops the server before deleting the folder.
 */
#include "BenchServers.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "support/TestServer.h"
#include "support/WebServers.h"

namespace fs = std::filesystem;

TBenchSite::TBenchSite(size_t BigBytes) {
    // The process id in the name keeps concurrent runs from sharing or removing each other's
    // folder.
    Root = fs::temp_directory_path() / ("kv-bench-" + std::to_string(getpid()));
    fs::create_directories(Root / "www");
    std::ofstream Big(Root / "www" / "big.bin", std::ios::binary);
    std::string Block(1 << 20, '\0');
    for (size_t I = 0; I < Block.size(); ++I) Block[I] = static_cast<char>(I * 131 % 253);
    // Writes whole 1 MiB blocks and then a short last one. For BigBytes of 2.5 MiB that is 1, 1,
    // then 0.5 MiB, and for zero the file is left empty.
    for (size_t Done = 0; Done < BigBytes; Done += Block.size())
        Big.write(Block.data(),
                  static_cast<std::streamsize>(std::min(Block.size(), BigBytes - Done)));
    std::ofstream(Root / "www" / "small.txt") << std::string(100, 's');
}

TBenchSite::~TBenchSite() {
    Server.reset();
    fs::remove_all(Root);
}

void TBenchSite::AddFile(const std::string& Path, const std::string& Bytes) {
    const fs::path File = Root / "www" / Path;
    fs::create_directories(File.parent_path());
    std::ofstream(File, std::ios::binary).write(Bytes.data(),
                                                static_cast<std::streamsize>(Bytes.size()));
}

bool TBenchSite::StartNginx() {
    FPort = UnusedLoopbackPort();
    Server = ::StartNginx(Root, FPort);
    return Server != nullptr;
}

bool TBenchSite::StartPython() {
    FPort = UnusedLoopbackPort();
    Server = StartPythonServer(Root / "www", FPort);
    return Server != nullptr;
}

std::string TBenchSite::Url(const std::string& Path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + Path;
}

double TimeCommand(const std::string& Command) {
    const auto Start = std::chrono::steady_clock::now();
    // Any nonzero status gives -1, and a successful time includes starting the shell.
    if (std::system(Command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}
