#pragma once
#include <QProcess>
#include <QString>
#include <string>

// An ordinary web server (python3 -m http.server) serving Root on 127.0.0.1 at a free port, for
// the life of the object.
class TServedSite {
public:
    explicit TServedSite(const QString& Root);
    ~TServedSite();
    TServedSite(const TServedSite&) = delete;
    TServedSite& operator=(const TServedSite&) = delete;

    bool Running() const { return FPort != 0; }
    // "http://127.0.0.1:PORT/" + Path.
    std::string Url(const std::string& Path) const;

private:
    QProcess FServer;
    int FPort = 0;
};

// Writes Bytes to Root/Path, making the folders it needs.
void WriteSiteFile(const QString& Root, const QString& Path, const std::string& Bytes);
