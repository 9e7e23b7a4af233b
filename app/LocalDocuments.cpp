/*
 * Keeps downloaded documents as plain files in one private temporary folder. PathOf checks each
 * name before any file is touched, Create and Open hand back streams through Stream, and Clear
 * empties the folder but leaves the folder itself.
 */
#include "app/LocalDocuments.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "core/Exception.h"
#include "core/Streams.h"

// QTemporaryDir replaces the XXXXXX with random characters and makes the folder at once; if that
// fails, isValid is false and every name yields no path.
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

// Whatever stands at the name goes first, and the new file is made only if nothing took its
// place meanwhile: a link planted in the folder can never lead the download elsewhere.
std::unique_ptr<TFileStream> TLocalDocuments::Create(const std::string& DocName) const {
    Delete(DocName);
    return Stream(DocName, fmCreateNew, "Cannot create file %s");
}

std::unique_ptr<TFileStream> TLocalDocuments::Open(const std::string& DocName) const {
    return Stream(DocName, fmOpenRead, "Cannot open file %s");
}

std::unique_ptr<TFileStream> TLocalDocuments::Stream(const std::string& DocName, TFileMode Mode,
                                                     const char* Failure) const {
    const std::string Path = PathOf(DocName);
    try {
        // An unusable name and a stream that fails to open both end in the same error, which names
        // only the document.
        if (!Path.empty()) return std::make_unique<TFileStream>(Path, Mode);
    } catch (const Exception&) {
    }
    throw Exception(Format(Failure, DocName.c_str()));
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
        // A link to a folder is removed as an entry and not followed, so nothing outside the
        // folder is emptied.
        if (Entry.isDir() && !Entry.isSymLink())
            QDir(Entry.filePath()).removeRecursively();
        else
            Dir.remove(Name);
    }
}
