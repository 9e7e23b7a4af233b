#include "HostileSite.h"

#include "support/TestServer.h"

namespace {

// Python's file server speaking HTTP/1.1, so that the program's kept connections are used, and
// one thread a connection, so that the pool's connections are served at once. A reset closes
// the descriptor itself with a zero linger, since the server's own close would first send a FIN.
const char Script[] = R"PY(
import http.server, os, socket, struct, sys
root, port = sys.argv[1], int(sys.argv[2])
hostile = dict(a.split('=', 1) for a in sys.argv[3:])
class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)
    def do_GET(self):
        kind = hostile.get(self.path)
        if kind is None:
            return super().do_GET()
        self.close_connection = True
        c = self.connection
        try:
            if kind == 'reset':
                c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0))
                os.close(c.detach())
            elif kind == 'garbage':
                c.sendall(b'\x16\x03\x01\x00\x05 no answer at all\r\n\r\n')
            elif kind == 'interim':
                while True:
                    c.sendall(b'HTTP/1.1 100 Continue\r\n\r\n' * 1000)
            elif kind == 'version':
                c.sendall(b'HTTP/1.2 200 OK\r\nContent-Length: 5\r\n\r\nhello')
        except OSError:
            pass
    def log_message(self, *args):
        pass
http.server.ThreadingHTTPServer(('127.0.0.1', port), Handler).serve_forever()
)PY";

const char* KindOf(THostileSite::TAnswer Answer) {
    switch (Answer) {
        case THostileSite::Reset:
            return "reset";
        case THostileSite::Garbage:
            return "garbage";
        case THostileSite::EndlessInterim:
            return "interim";
        case THostileSite::UnknownVersion:
            return "version";
    }
    return "";
}

}  // namespace

THostileSite::THostileSite(const QString& Root, const std::map<std::string, TAnswer>& Hostile)
    : FPort(UnusedLoopbackPort()) {
    const std::string Python = FindProgram("python3");
    if (Python.empty()) return;
    std::vector<std::string> Argv = {Python, "-c", Script, Root.toStdString(),
                                     std::to_string(FPort)};
    for (const auto& [Path, Answer] : Hostile) Argv.push_back(Path + "=" + KindOf(Answer));
    FServer = std::make_unique<TChildProcess>(Argv);
    if (!FServer->WaitForPort(FPort)) FServer.reset();
}

std::string THostileSite::Url(const std::string& Path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + "/" + Path;
}
