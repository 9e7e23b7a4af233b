#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "app/settings/WholeFile.h"
#include "core/Streams.h"

// The folder a downloaded document is kept in while it is read: private to this run of the
// program, made when the main window is created and removed, with anything left in it, when the
// main window goes. Documents are stored under their document name, which the server's URL
// chooses, so they are kept well away from the user's own files. Errors name the document, not
// the folder, but for a folder that could not be made: then every document's error names the
// folder and the system's reason.
//
// The folder is "kelvara-PID-XXXXXX" in DocumentsParent(), and the run holds a lock (flock) on
// it while it lives, so that a later start can tell the folder of a run that was killed from
// that of a run still going.
class TLocalDocuments {
public:
    TLocalDocuments();
    // Makes the folder in Parent rather than in DocumentsParent().
    explicit TLocalDocuments(const QString& Parent);
    ~TLocalDocuments();
    TLocalDocuments(const TLocalDocuments&) = delete;
    TLocalDocuments& operator=(const TLocalDocuments&) = delete;

    // Creates the document's file anew, never through a link; raises "Cannot create file %s".
    std::unique_ptr<TFileStream> Create(const std::string& DocName) const;
    // Opens the document's file for reading; raises "Cannot open file %s".
    std::unique_ptr<TFileStream> Open(const std::string& DocName) const;
    // Deletes the document's file; a failure is ignored.
    void Delete(const std::string& DocName) const;
    // Deletes every document, so that a download can never read an older one.
    void Clear() const;

    std::string Folder() const;

    // Where the folders are made: TMPDIR when it names an absolute path of an existing folder
    // this user may write in, else /tmp. A relative or stale TMPDIR would otherwise put the
    // documents in the working folder or nowhere.
    static QString DocumentsParent();
    // Removes from Parent the folders of this user's runs that ended without removing theirs (a
    // kill, a crash): "kelvara-PID-*" folders whose process is gone and whose lock nobody holds.
    // Another user's folder, a link, a live run's folder and anything else are left alone.
    static void RemoveAbandoned(const QString& Parent = DocumentsParent());

private:
    // The document's path, or empty for a name that is no plain file name.
    std::string PathOf(const std::string& DocName) const;
    // The stream on the document's file; raises Failure with the document's name.
    std::unique_ptr<TFileStream> Stream(const std::string& DocName, TFileMode Mode,
                                        const char* Failure) const;

    QTemporaryDir FDir;
    TFd FLock;             // the folder, held locked while the run lives; let go before it goes
    std::string FFailure;  // why the folder could not be made, naming it
};
