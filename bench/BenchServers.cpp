#include "BenchServers.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "support/TestServer.h"

namespace fs = std::filesystem;

TBenchSite::TBenchSite(size_t BigBytes) {
    Root = fs::temp_directory_path() / ("kv-bench-" + std::to_string(getpid()));
    fs::create_directories(Root / "www");
    std::ofstream Big(Root / "www" / "big.bin", std::ios::binary);
    std::string Block(1 << 20, '\0');
    for (size_t I = 0; I < Block.size(); ++I) Block[I] = static_cast<char>(I * 131 % 253);
    for (size_t Done = 0; Done < BigBytes; Done += Block.size())
        Big.write(Block.data(),
                  static_cast<std::streamsize>(std::min(Block.size(), BigBytes - Done)));
    std::ofstream(Root / "www" / "small.txt") << std::string(100, 's');
}

TBenchSite::~TBenchSite() {
    Server.reset();
    fs::remove_all(Root);
}

bool TBenchSite::StartNginx() {
    const std::string Nginx = FindProgram("nginx");
    if (Nginx.empty()) return false;
    FPort = UnusedLoopbackPort();
    const std::string Dir = Root.string();
    std::ofstream(Root / "nginx.conf")
        << "daemon off; master_process off; worker_processes 1;\n"
        << "pid " << Dir << "/nginx.pid; error_log " << Dir << "/error.log;\n"
        << "events { worker_connections 64; }\n"
        << "http {\n  access_log off; sendfile on;\n"
        << "  client_body_temp_path " << Dir << "/body; proxy_temp_path " << Dir << "/proxy;\n"
        << "  fastcgi_temp_path " << Dir << "/fcgi; uwsgi_temp_path " << Dir << "/uwsgi;\n"
        << "  scgi_temp_path " << Dir << "/scgi;\n"
        << "  server { listen 127.0.0.1:" << FPort << "; root " << Dir << "/www; }\n}\n";
    Server = std::make_unique<TChildProcess>(
        std::vector<std::string>{Nginx, "-p", Dir, "-c", (Root / "nginx.conf").string()});
    return Server->WaitForPort(FPort);
}

bool TBenchSite::StartPython() {
    const std::string Python = FindProgram("python3");
    if (Python.empty()) return false;
    FPort = UnusedLoopbackPort();
    Server = std::make_unique<TChildProcess>(
        std::vector<std::string>{Python, "-m", "http.server", "--bind", "127.0.0.1", "--directory",
                                 (Root / "www").string(), std::to_string(FPort)});
    return Server->WaitForPort(FPort);
}

std::string TBenchSite::Url(const std::string& Path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + Path;
}

double TimeCommand(const std::string& Command) {
    const auto Start = std::chrono::steady_clock::now();
    if (std::system(Command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}
