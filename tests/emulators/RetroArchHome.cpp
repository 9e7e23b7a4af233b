/*
 * Keeps a test's home in a QTemporaryDir, every relative path joined to its folder with '/', so
 * Path("") ends in a slash. Write makes the parent folders before writing and returns the full
 * path even when opening fails; Read gives "<missing>" for a file it cannot open.
 */
#include "RetroArchHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

std::string TRetroArchHome::Path(std::string_view Relative) const {
    return FDir.path().toStdString() + "/" + std::string(Relative);
}

std::string TRetroArchHome::Write(std::string_view Relative, std::string_view Bytes) const {
    const std::string Full = Path(Relative);
    QDir().mkpath(QFileInfo(QString::fromStdString(Full)).path());
    QFile File(QString::fromStdString(Full));
    if (File.open(QIODevice::WriteOnly))
        File.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
    return Full;
}

std::string TRetroArchHome::Read(std::string_view Relative) const {
    QFile File(QString::fromStdString(Path(Relative)));
    if (!File.open(QIODevice::ReadOnly)) return "<missing>";
    return File.readAll().toStdString();
}

bool TRetroArchHome::Exists(std::string_view Relative) const {
    return QFileInfo::exists(QString::fromStdString(Path(Relative)));
}

void TRetroArchHome::MakeFolder(std::string_view Relative) const {
    QDir().mkpath(QString::fromStdString(Path(Relative)));
}
