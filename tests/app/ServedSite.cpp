#include "ServedSite.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

TServedSite::TServedSite(const QString& Root) {
    // The server writes a line per request to standard error, so discarding it keeps a long test
    // from filling that pipe.
    FServer.setStandardErrorFile(QProcess::nullDevice());  // its request log
    // Port 0 lets the system choose a free port; -u unbuffers the output, so the "Serving" line
    // arrives without waiting for a buffer to fill.
    FServer.start("python3",
                  {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", Root});
    if (!FServer.waitForStarted(10000)) return;
    // It says "Serving HTTP on 127.0.0.1 port N ..." once it listens.
    const QRegularExpression Serving("port (\\d+)");
    QString Said;
    const QDeadlineTimer Deadline(10000);
    while (!Deadline.hasExpired() && FServer.state() == QProcess::Running) {
        FServer.waitForReadyRead(200);
        // Output is gathered across reads, so a line split between two reads still matches.
        Said += QString::fromLocal8Bit(FServer.readAll());
        const QRegularExpressionMatch M = Serving.match(Said);
        if (M.hasMatch()) {
            FPort = M.captured(1).toInt();
            break;
        }
    }
}

TServedSite::~TServedSite() {
    FServer.kill();
    FServer.waitForFinished(5000);
}

std::string TServedSite::Url(const std::string& Path) const {
    return "http://127.0.0.1:" + std::to_string(FPort) + "/" + Path;
}

void WriteSiteFile(const QString& Root, const QString& Path, const std::string& Bytes) {
    const QString Full = Root + "/" + Path;
    QDir().mkpath(QFileInfo(Full).path());
    QFile File(Full);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    File.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
}
