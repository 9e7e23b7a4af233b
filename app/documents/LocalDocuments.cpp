/*
 * Keeps this run's downloaded documents in a fresh temporary folder whose name carries the process
 * ID, locked with flock while the object lives. RemoveAbandoned uses that ID and lock to delete
 * folders left by runs that are gone. Create, Open and Delete reach files only through PathOf, and
 * Stream turns every failure into an error naming the document.
 */
#include "app/documents/LocalDocuments.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "core/Exception.h"
#include "core/Streams.h"

namespace {
const char* const FolderPrefix = "kelvara-";

// The folder opened for its lock, never through a link; -1 when it cannot be.
int OpenFolder(const QString& Path) {
    // O_NOFOLLOW refuses a link, O_DIRECTORY anything but a folder, and O_CLOEXEC keeps the
    // descriptor out of child processes.
    return open(QFile::encodeName(Path).constData(),
                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool ProcessLives(pid_t Pid) {
    // EPERM means the process exists but belongs to someone else, so it still counts as alive.
    return kill(Pid, 0) == 0 || errno == EPERM;
}

// A folder of this user's, not a link, made by a run whose process is gone.
bool IsAbandoned(const QString& Path, pid_t Owner) {
    struct stat Info = {};
    if (lstat(QFile::encodeName(Path).constData(), &Info) != 0) return false;
    // A folder named with this run's own PID is never abandoned, even before its lock is taken.
    return S_ISDIR(Info.st_mode) && Info.st_uid == geteuid() && Owner != getpid() &&
           !ProcessLives(Owner);
}
}  // namespace

TLocalDocuments::TLocalDocuments() : TLocalDocuments(DocumentsParent()) {}

TLocalDocuments::TLocalDocuments(const QString& Parent)
    : FDir(Parent + "/" + FolderPrefix + QString::number(getpid()) + "-XXXXXX") {
    if (!FDir.isValid()) {
        FFailure = "Cannot make the folder for downloaded documents in " + Parent.toStdString() +
                   ": " + FDir.errorString().toStdString();
        return;
    }
    FLock = TFd(OpenFolder(FDir.path()));
    // Non-blocking: the lock is held through FLock for as long as this object lives.
    if (FLock.Valid()) flock(FLock.Get(), LOCK_EX | LOCK_NB);
}

TLocalDocuments::~TLocalDocuments() = default;

QString TLocalDocuments::DocumentsParent() {
    const char* TmpDir = std::getenv("TMPDIR");
    struct stat Info = {};
    // TMPDIR counts only when absolute, an existing folder, and writable and searchable by this
    // user.
    const bool Usable = TmpDir && TmpDir[0] == '/' && stat(TmpDir, &Info) == 0 &&
                        S_ISDIR(Info.st_mode) && access(TmpDir, W_OK | X_OK) == 0;
    return Usable ? QFile::decodeName(TmpDir) : QStringLiteral("/tmp");
}

void TLocalDocuments::RemoveAbandoned(const QString& Parent) {
    // The first group captures the PID: "kelvara-4242-a1B2c3" yields 4242, and at most nine digits
    // keep it within long.
    static const QRegularExpression Name(QString("^%1([0-9]{1,9})-[^/]+$").arg(FolderPrefix));
    QDir Folder(Parent);
    for (const QString& Entry :
         Folder.entryList({QString(FolderPrefix) + "*"}, QDir::Dirs | QDir::NoSymLinks |
                                                              QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch Match = Name.match(Entry);
        if (!Match.hasMatch()) continue;
        const QString Path = Folder.filePath(Entry);
        if (!IsAbandoned(Path, static_cast<pid_t>(Match.captured(1).toLong()))) continue;
        // The lock is held by a run that lives, maybe in another process namespace.
        const int Lock = OpenFolder(Path);
        if (Lock < 0) continue;
        // flock fails while a live run holds its lock, so that folder is left in place.
        if (flock(Lock, LOCK_EX | LOCK_NB) == 0) QDir(Path).removeRecursively();
        // Closing the descriptor lets go of the lock just taken.
        close(Lock);
    }
}

std::string TLocalDocuments::Folder() const {
    return FDir.path().toStdString();
}

std::string TLocalDocuments::PathOf(const std::string& DocName) const {
    // Empty, ".", "..", a slash or a NUL byte would let the name reach outside the folder or be
    // cut short.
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
    // While the folder could not be made, every call raises the folder's own failure.
    if (!FFailure.empty()) throw Exception(FFailure);
    const std::string Path = PathOf(DocName);
    try {
        // An empty path and a stream that fails to open both end in the same error naming the
        // document.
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
        // A link to a folder is removed as an entry, never followed into its target.
        if (Entry.isDir() && !Entry.isSymLink())
            QDir(Entry.filePath()).removeRecursively();
        else
            Dir.remove(Name);
    }
}
