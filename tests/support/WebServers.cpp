#include "support/WebServers.h"

#include <pwd.h>
#include <unistd.h>

#include <fstream>

namespace {

// Apache, tinyproxy and squid switch to another user when started as root.
bool RunningAsRoot() {
    return geteuid() == 0;
}

// Null when WaitForPort returns false; otherwise the caller gets the child.
std::unique_ptr<TChildProcess> StartAndWait(const std::vector<std::string>& Argv, uint16_t Port) {
    auto Server = std::make_unique<TChildProcess>(Argv);
    return Server->WaitForPort(Port) ? std::move(Server) : nullptr;
}

}  // namespace

namespace {

// Listen is put right after the port in the listen directive (" ssl" for TLS), and Directives go
// inside the server block. One process in the foreground, with every temporary path under Dir.
std::unique_ptr<TChildProcess> StartNginxListening(const std::filesystem::path& Dir, uint16_t Port,
                                                   const std::string& Listen,
                                                   const std::string& Directives) {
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
        << "  server { listen 127.0.0.1:" << Port << Listen << "; root " << D << "/www;\n"
        << Directives << "\n  }\n}\n";
    // -p makes Dir nginx's prefix, for paths given relative to it.
    return StartAndWait({Nginx, "-p", D, "-c", (Dir / "nginx.conf").string()}, Port);
}

}  // namespace

std::unique_ptr<TChildProcess> StartNginx(const std::filesystem::path& Dir, uint16_t Port,
                                          const std::string& Directives) {
    // Plain HTTP, nothing added after the port.
    return StartNginxListening(Dir, Port, "", Directives);
}

std::unique_ptr<TChildProcess> StartNginxTls(const std::filesystem::path& Dir, uint16_t Port,
                                             const std::filesystem::path& Cert,
                                             const std::filesystem::path& Key,
                                             const std::string& Directives) {
    // The certificate lines come before the caller's Directives in the server block.
    return StartNginxListening(Dir, Port, " ssl",
                               "ssl_certificate " + Cert.string() + "; ssl_certificate_key " +
                                   Key.string() + ";\n" + Directives);
}

std::unique_ptr<TChildProcess> StartPythonEchoServer(uint16_t Port) {
    // POST echoes the body with its Content-Length; POST to /moved answers 307 with Location
    // /echo, so a client repeats the same POST there. Other methods have no handler, and logging
    // is silenced. The port comes as argv[1].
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
    // Serves the files under Root as they are.
    return StartAndWait({Python, "-m", "http.server", "--bind", "127.0.0.1", "--directory",
                         Root.string(), std::to_string(Port)},
                        Port);
}

// Modules are loaded from the Debian layout; mutex and runtime files go under Dir, and TypesConfig
// /dev/null reads no MIME table. -X runs one process in the foreground.
std::unique_ptr<TChildProcess> StartApache(const std::filesystem::path& Dir, uint16_t Port,
                                           const std::string& Directives) {
    const std::string Apache = FindProgram("apache2");
    if (Apache.empty()) return nullptr;
    const std::string D = Dir.string();
    std::ofstream Conf(Dir / "apache.conf");
    Conf << "ServerRoot " << D << "\nServerName 127.0.0.1\nListen 127.0.0.1:" << Port << "\n"
         << "PidFile " << D << "/apache.pid\nErrorLog " << D << "/error.log\n"
         << "Mutex file:" << D << " default\nDefaultRuntimeDir " << D << "\n";
    for (const char* Module : {"mpm_prefork", "authz_core", "authn_core", "authn_file",
                               "authz_user", "auth_basic", "alias", "dir", "mime", "asis"})
        Conf << "LoadModule " << Module << "_module /usr/lib/apache2/modules/mod_" << Module
             << ".so\n";
    // Apache will not serve as root.
    if (RunningAsRoot()) Conf << "User www-data\nGroup www-data\n";
    // One process serves one connection at a time: a proxy's idle connection kept open for
    // reuse would hold up every other client.
    Conf << "KeepAlive Off\nTypesConfig /dev/null\nDocumentRoot " << D << "/www\n"
         << Directives << "\n";
    // Closed so the file is complete before Apache reads it.
    Conf.close();
    return StartAndWait({Apache, "-X", "-f", (Dir / "apache.conf").string()}, Port);
}

std::unique_ptr<TChildProcess> StartLighttpd(const std::filesystem::path& Dir, uint16_t Port,
                                             const std::string& Directives) {
    const std::string Lighttpd = FindProgram("lighttpd");
    if (Lighttpd.empty()) return nullptr;
    const std::string D = Dir.string();
    std::ofstream(Dir / "lighttpd.conf")
        << "server.document-root = \"" << D << "/www\"\nserver.bind = \"127.0.0.1\"\n"
        << "server.port = " << Port << "\nserver.errorlog = \"" << D << "/error.log\"\n"
        << "index-file.names = (\"index.html\")\n"
        << Directives << "\n";
    // -D keeps lighttpd in the foreground.
    return StartAndWait({Lighttpd, "-D", "-f", (Dir / "lighttpd.conf").string()}, Port);
}

std::unique_ptr<TChildProcess> StartBusyBoxHttpd(const std::filesystem::path& Dir, uint16_t Port) {
    const std::string BusyBox = FindProgram("busybox");
    if (BusyBox.empty()) return nullptr;
    // -f keeps it in the foreground; -h names the folder served.
    return StartAndWait({BusyBox, "httpd", "-f", "-p", "127.0.0.1:" + std::to_string(Port), "-h",
                         (Dir / "www").string()},
                        Port);
}

std::unique_ptr<TChildProcess> StartTinyproxy(const std::filesystem::path& Dir, uint16_t Port) {
    const std::string Tinyproxy = FindProgram("tinyproxy");
    if (Tinyproxy.empty()) return nullptr;
    std::ofstream Conf(Dir / "tinyproxy.conf");
    Conf << "Port " << Port << "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 30\n"
         << "MaxClients 20\nDisableViaHeader Yes\nLogLevel Error\n";
    // tinyproxy will not run as root.
    if (RunningAsRoot()) Conf << "User nobody\nGroup nogroup\n";
    Conf.close();
    // -d keeps tinyproxy in the foreground.
    return StartAndWait({Tinyproxy, "-d", "-c", (Dir / "tinyproxy.conf").string()}, Port);
}

std::unique_ptr<TChildProcess> StartSquid(const std::filesystem::path& Dir, uint16_t Port) {
    const std::string Squid = FindProgram("squid");
    if (Squid.empty()) return nullptr;
    const std::string D = Dir.string();
    std::ofstream Conf(Dir / "squid.conf");
    // Nothing is cached; only localhost may use the proxy.
    Conf << "http_port 127.0.0.1:" << Port << "\nhttp_access allow localhost\n"
         << "http_access deny all\ncache deny all\ncache_mem 8 MB\naccess_log none\n"
         << "cache_log " << D << "/cache.log\npid_filename " << D << "/squid.pid\n"
         << "coredump_dir " << D << "\nnetdb_filename none\npinger_enable off\n"
         << "visible_hostname kelvara-test\nvia off\n"
         // Otherwise it waits half a minute for open connections when told to stop.
         << "shutdown_lifetime 0 seconds\n";
    // squid drops root for its own user, which then writes its log and pid files.
    if (RunningAsRoot()) {
        // Only when a proxy user exists; Dir is given to it so it can write there, and without
        // such a user squid is left to run as it is.
        if (const passwd* User = getpwnam("proxy")) {
            Conf << "cache_effective_user proxy\n";
            if (chown(D.c_str(), User->pw_uid, User->pw_gid) != 0) return nullptr;
        }
    }
    Conf.close();
    // -N keeps squid in the foreground as a single process.
    return StartAndWait({Squid, "-N", "-f", (Dir / "squid.conf").string()}, Port);
}
