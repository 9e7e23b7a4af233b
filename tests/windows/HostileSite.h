#pragma once
// A web server for runs over a list's pages: it serves a folder as an ordinary server does, over
// kept connections, except for a few paths that answer as no sound server would, so that a run
// can be shown to fail those pages alone.
#include <QString>
#include <map>
#include <memory>
#include <string>

#include "support/ChildProcess.h"

class THostileSite {
public:
    enum TAnswer {
        Reset,           // the connection reset once the request is read, on every connection
        Garbage,         // bytes that are no HTTP response, then the close
        EndlessInterim,  // "100 Continue" without end, never a final response
        UnknownVersion,  // "HTTP/1.2 200 OK" and a body
    };
    // Root's files on 127.0.0.1 at a free port; each path of Hostile ("/club/n64/b.htm") answers
    // as named.
    THostileSite(const QString& Root, const std::map<std::string, TAnswer>& Hostile);

    bool Running() const { return FServer != nullptr; }
    // "http://127.0.0.1:PORT/" + Path.
    std::string Url(const std::string& Path) const;
    // Ends the server: from then on its port refuses.
    void Stop() { FServer.reset(); }

private:
    uint16_t FPort;
    std::unique_ptr<TChildProcess> FServer;
};
