#include "support/WebServers.h"

#include <fstream>

std::unique_ptr<TChildProcess> StartNginx(const std::filesystem::path& Dir, uint16_t Port) {
    const std::string Nginx = FindProgram("nginx");
    if (Nginx.empty()) return nullptr;
    const std::string D = Dir.string();
    std::ofstream(Dir / "nginx.conf")
        << "daemon off; master_process off; worker_processes 1;\n"
        << "pid " << D << "/nginx.pid; error_log " << D << "/error.log;\n"
        << "events { worker_connections 64; }\n"
        << "http {\n  access_log off; sendfile on;\n"
        << "  client_body_temp_path " << D << "/body; proxy_temp_path " << D << "/proxy;\n"
        << "  fastcgi_temp_path " << D << "/fcgi; uwsgi_temp_path " << D << "/uwsgi;\n"
        << "  scgi_temp_path " << D << "/scgi;\n"
        << "  server { listen 127.0.0.1:" << Port << "; root " << D << "/www; }\n}\n";
    auto Server = std::make_unique<TChildProcess>(
        std::vector<std::string>{Nginx, "-p", D, "-c", (Dir / "nginx.conf").string()});
    return Server->WaitForPort(Port) ? std::move(Server) : nullptr;
}

std::unique_ptr<TChildProcess> StartPythonEchoServer(uint16_t Port) {
    static const char Script[] =
        "import http.server, sys\n"
        "class Echo(http.server.BaseHTTPRequestHandler):\n"
        "    def do_POST(self):\n"
        "        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))\n"
        "        moved = self.path == '/moved'\n"
        "        self.send_response(307 if moved else 200)\n"
        "        self.send_header('Location' if moved else 'Content-Length',\n"
        "                         '/echo' if moved else str(len(body)))\n"
        "        self.end_headers()\n"
        "        if not moved: self.wfile.write(body)\n"
        "    def log_message(self, *args): pass\n"
        "http.server.HTTPServer(('127.0.0.1', int(sys.argv[1])), Echo).serve_forever()\n";
    const std::string Python = FindProgram("python3");
    if (Python.empty()) return nullptr;
    auto Server = std::make_unique<TChildProcess>(
        std::vector<std::string>{Python, "-c", Script, std::to_string(Port)});
    return Server->WaitForPort(Port) ? std::move(Server) : nullptr;
}

std::unique_ptr<TChildProcess> StartPythonServer(const std::filesystem::path& Root, uint16_t Port) {
    const std::string Python = FindProgram("python3");
    if (Python.empty()) return nullptr;
    auto Server = std::make_unique<TChildProcess>(
        std::vector<std::string>{Python, "-m", "http.server", "--bind", "127.0.0.1", "--directory",
                                 Root.string(), std::to_string(Port)});
    return Server->WaitForPort(Port) ? std::move(Server) : nullptr;
}
