/*
 * Picks an unused loopback port and starts a Python web server over Root on it. Url builds
 * addresses on that port, and WriteSiteFile puts files under Root.
 */
#include "support/ServedSite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/TestServer.h"
#include "support/WebServers.h"

// FPort is declared before FServer, so it is set before the server start reads it.
TServedSite::TServedSite(const QString& Root)
    : FPort(UnusedLoopbackPort()), FServer(StartPythonServer(Root.toStdString(), FPort)) {}

std::string TServedSite::Url(const std::string& Path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + "/" + Path;
}

void WriteSiteFile(const QString& Root, const QString& Path, const std::string& Bytes) {
    const QString Full = Root + "/" + Path;
    // mkpath creates every missing parent folder. A file that cannot be opened is skipped without
    // a report.
    QDir().mkpath(QFileInfo(Full).path());
    QFile File(Full);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    File.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
}
