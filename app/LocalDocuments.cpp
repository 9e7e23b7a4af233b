#include "app/LocalDocuments.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "core/Exception.h"
#include "core/Streams.h"

TLocalDocuments::TLocalDocuments() : FDir(QDir::tempPath() + "/kelvara-XXXXXX") {}

std::string TLocalDocuments::Folder() const {
    return FDir.path().toStdString();
}

std::string TLocalDocuments::PathOf(const std::string& DocName) const {
    if (!FDir.isValid() || DocName.empty() || DocName == "." || DocName == ".." ||
        DocName.find('/') != std::string::npos || DocName.find('\0') != std::string::npos)
        return {};
    return Folder() + "/" + DocName;
}

std::unique_ptr<TFileStream> TLocalDocuments::Create(const std::string& DocName) const {
    const std::string Path = PathOf(DocName);
    try {
        if (!Path.empty()) return std::make_unique<TFileStream>(Path, fmCreate);
    } catch (const Exception&) {
    }
    throw Exception(Format("Cannot create file %s", DocName.c_str()));
}

std::unique_ptr<TFileStream> TLocalDocuments::Open(const std::string& DocName) const {
    const std::string Path = PathOf(DocName);
    try {
        if (!Path.empty()) return std::make_unique<TFileStream>(Path, fmOpenRead);
    } catch (const Exception&) {
    }
    throw Exception(Format("Cannot open file %s", DocName.c_str()));
}

void TLocalDocuments::Delete(const std::string& DocName) const {
    const std::string Path = PathOf(DocName);
    if (!Path.empty()) std::remove(Path.c_str());
}

void TLocalDocuments::Clear() const {
    if (!FDir.isValid()) return;
    QDir Dir(FDir.path());
    for (const QString& Name :
         Dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        QFileInfo Entry(Dir.filePath(Name));
        if (Entry.isDir() && !Entry.isSymLink())
            QDir(Entry.filePath()).removeRecursively();
        else
            Dir.remove(Name);
    }
}
