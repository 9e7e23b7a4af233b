#pragma once
#include <QString>
#include <memory>
#include <string>

#include "support/ChildProcess.h"

// An ordinary web server (python3 -m http.server) serving Root on 127.0.0.1 at a free port, for
// the life of the object.
class TServedSite {
public:
    explicit TServedSite(const QString& Root);

    bool Running() const { return FServer != nullptr; }
    // "http://127.0.0.1:PORT/" + Path.
    std::string Url(const std::string& Path) const;

private:
    uint16_t FPort;
    std::unique_ptr<TChildProcess> FServer;
};

// Writes Bytes to Root/Path, making the folders it needs.
void WriteSiteFile(const QString& Root, const QString& Path, const std::string& Bytes);
