#pragma once
// A player's home made for a test in a temporary folder: files written with their folders.
#include <QtCore/QTemporaryDir>

#include <string>
#include <string_view>

class TRetroArchHome {
public:
    std::string Path(std::string_view Relative) const;
    // Writes Bytes at Relative, its folders made first; returns the full path.
    std::string Write(std::string_view Relative, std::string_view Bytes) const;
    std::string Read(std::string_view Relative) const;
    bool Exists(std::string_view Relative) const;
    void MakeFolder(std::string_view Relative) const;

private:
    QTemporaryDir FDir;
};
