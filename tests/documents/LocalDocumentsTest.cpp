/*
 * Tests where the documents of a run are kept and when they are cleared away.
 * TLocalDocuments::DocumentsParent picks TMPDIR or falls back to /tmp. A folder that cannot be
 * made turns Create and Open into an exception that names the path and the system's reason.
 * RemoveAbandoned deletes only folders whose name carries the number of an ended process and whose
 * lock nobody holds. The helpers set TMPDIR for one case, get the number of a process that has
 * surely ended, and build folder names of the pattern the store uses.
 */
#include <gmock/gmock.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>

#include "app/documents/LocalDocuments.h"
#include "core/Exception.h"

// Declared so that posix_spawnp can hand the child the test's own environment.
extern char** environ;

namespace {
using testing::HasSubstr;
using testing::StartsWith;

// TMPDIR as a case wants it, put back afterwards.
class TTmpDir {
public:
    // A value, even an empty string, is set; std::nullopt unsets TMPDIR. The old value is read
    // first so that the destructor can restore it.
    explicit TTmpDir(const std::optional<QString>& Value) {
        // Copied into a std::string, since the pointer getenv returns need not stay valid after
        // setenv or unsetenv.
        if (const char* Old = std::getenv("TMPDIR")) FOld = Old;
        if (Value)
            setenv("TMPDIR", Value->toLocal8Bit().constData(), 1);
        else
            unsetenv("TMPDIR");
    }
    // Restores TMPDIR as it was before the constructor, unsetting it when it had been unset, so no
    // case sees the previous case's value.
    ~TTmpDir() {
        if (FOld)
            setenv("TMPDIR", FOld->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    // Empty when TMPDIR was not set at construction.
    std::optional<std::string> FOld;
};

// The number of a process that has ended.
pid_t EndedProcess() {
    // Stays -1 when the spawn fails; the caller asserts a positive number.
    pid_t Pid = -1;
    char True[] = "true";
    char* Argv[] = {True, nullptr};
    if (posix_spawnp(&Pid, "true", nullptr, nullptr, Argv, environ) != 0) return -1;
    // Reaping the child means the returned number names a process that has ended rather than one
    // left waiting.
    waitpid(Pid, nullptr, 0);
    return Pid;
}

QStringList Sorted(QStringList Names) {
    Names.sort();
    return Names;
}

QStringList Entries(const QDir& Folder) {
    // System also lists special files and links, so nothing in the parent escapes the comparison.
    return Sorted(Folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
}

// For pid 1234 and Rest "abc123" the name is the fixed prefix, then "1234-abc123". An empty Rest
// leaves a trailing dash, which serves as a prefix.
QString FolderOf(pid_t Pid, const char* Rest) {
    return QString("kelvara-%1-%2").arg(Pid).arg(Rest);
}
}  // namespace

TEST(LocalDocuments, MadeUnderTmpDirOnlyWhenItIsAUsableFolder) {
    QTemporaryDir Usable, ReadOnly;
    QFile(Usable.path() + "/file").open(QIODevice::WriteOnly);
    // The owner may list and enter the folder but not write in it.
    QFile::setPermissions(ReadOnly.path(), QFile::ReadOwner | QFile::ExeOwner);
    const struct {
        const char* Name;
        std::optional<QString> TmpDir;
        QString Parent;
    } Cases[] = {
        {"usable", Usable.path(), Usable.path()},
        {"unset", std::nullopt, "/tmp"},
        {"empty", "", "/tmp"},
        {"relative", "relative/folder", "/tmp"},
        {"missing", Usable.path() + "/missing", "/tmp"},
        {"a file", Usable.path() + "/file", "/tmp"},
        // Whoever may write anywhere may write there too.
        {"read only", ReadOnly.path(), geteuid() == 0 ? ReadOnly.path() : "/tmp"},
    };
    // Each case's TTmpDir is destroyed at the end of its pass, so TMPDIR is restored before the
    // next case.
    for (const auto& C : Cases) {
        TTmpDir Set(C.TmpDir);
        EXPECT_EQ(TLocalDocuments::DocumentsParent(), C.Parent) << C.Name;
    }
    TTmpDir Set(Usable.path());
    TLocalDocuments Documents;
    EXPECT_THAT(Documents.Folder(),
                StartsWith((Usable.path() + "/" + FolderOf(getpid(), "")).toStdString()));
    Documents.Create("a.htm")->Write("x", 1);
    EXPECT_EQ(Documents.Open("a.htm")->ReadAll(), "x");
}

TEST(LocalDocuments, AFolderThatCannotBeMadeIsNamedWithTheReason) {
    QTemporaryDir Dir;
    const QString NoFolder = Dir.path() + "/a file";
    QFile(NoFolder).open(QIODevice::WriteOnly);
    // The given parent is a regular file, so making the folder under it fails with ENOTDIR.
    TLocalDocuments Documents(NoFolder);
    // Called before the try block: neither Clear nor Delete may throw when the folder was never
    // made.
    Documents.Clear();
    Documents.Delete("a.htm");
    for (const bool Create : {true, false}) {
        try {
            if (Create)
                Documents.Create("a.htm");
            else
                Documents.Open("a.htm");
            // Reached only when the call above returned instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(std::string(E.what()),
                      "Cannot make the folder for downloaded documents in " +
                          NoFolder.toStdString() + ": Not a directory");
        }
    }
}

// Only the folders of this user's ended runs go; a live run's (the lock held, or its process
// alive), a link, another shape of name and anything else stay.
TEST(LocalDocuments, FoldersOfEndedRunsAreRemovedAtTheNextStart) {
    QTemporaryDir Parent;
    QDir P(Parent.path());
    const pid_t Ended = EndedProcess();
    ASSERT_GT(Ended, 0);
    const QString Abandoned = FolderOf(Ended, "abc123"), Locked = FolderOf(Ended, "locked"),
                  Alive = FolderOf(getppid(), "alive"), Link = FolderOf(Ended, "link"),
                  OtherShape = "kelvara-abc123", Plain = "kept";
    // Each real folder holds a nested file, so a removal has to go into the folder.
    for (const QString& Name : {Abandoned, Locked, Alive, OtherShape, Plain}) {
        ASSERT_TRUE(P.mkpath(Name + "/inner"));
        QFile(P.filePath(Name + "/inner/doc.htm")).open(QIODevice::WriteOnly);
    }
    // The link points at Plain, whose inner file is checked afterwards: removal must not follow
    // it.
    ASSERT_TRUE(QFile::link(P.filePath(Plain), P.filePath(Link)));
    const int Lock = open(QFile::encodeName(P.filePath(Locked)).constData(), O_RDONLY);
    // A held exclusive lock marks Locked as a live run's folder, even though its process has
    // ended.
    ASSERT_EQ(flock(Lock, LOCK_EX | LOCK_NB), 0);
    {
        TLocalDocuments Running(Parent.path());
        // Within this block only Abandoned may go; Running's own folder, Mine, must stay.
        TLocalDocuments::RemoveAbandoned(Parent.path());
        const QString Mine = QDir(QString::fromStdString(Running.Folder())).dirName();
        EXPECT_EQ(Entries(P), Sorted({Link, Alive, Locked, Mine, OtherShape, Plain}));
    }
    // Closing the descriptor releases the lock, so Locked counts as abandoned from here on.
    close(Lock);
    TLocalDocuments::RemoveAbandoned(Parent.path());
    EXPECT_EQ(Entries(P), Sorted({Link, Alive, OtherShape, Plain}));
    EXPECT_TRUE(QFile::exists(P.filePath(Plain + "/inner/doc.htm")));
}
