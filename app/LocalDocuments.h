#pragma once
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "core/Streams.h"

// The folder a downloaded document is kept in while it is read: private to this run of the
// program, made when the main window is created and removed, with anything left in it, when the
// main window goes. Documents are stored under their document name, which the server's URL
// chooses, so they are kept well away from the user's own files. Errors name the document, not
// the folder.
class TLocalDocuments {
public:
    TLocalDocuments();

    // Creates the document's file anew, never through a link; raises "Cannot create file %s".
    std::unique_ptr<TFileStream> Create(const std::string& DocName) const;
    // Opens the document's file for reading; raises "Cannot open file %s".
    std::unique_ptr<TFileStream> Open(const std::string& DocName) const;
    // Deletes the document's file; a failure is ignored.
    void Delete(const std::string& DocName) const;
    // Deletes every document, so that a download can never read an older one.
    void Clear() const;

    std::string Folder() const;

private:
    // The document's path, or empty for a name that is no plain file name.
    std::string PathOf(const std::string& DocName) const;
    // The stream on the document's file; raises Failure with the document's name.
    std::unique_ptr<TFileStream> Stream(const std::string& DocName, TFileMode Mode,
                                        const char* Failure) const;

    QTemporaryDir FDir;
};
