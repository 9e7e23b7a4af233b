// The store of offline copies on its own: what a copy keeps, which files it refuses to read, the
// cap and the order of eviction, and where the copies live.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>

#include "app/documents/OfflineCopies.h"
#include "support/ScratchMount.h"

namespace {

TOfflineCopy CopyOf(const std::string& Url, const std::string& Body) {
    return {Url, "Sat, 01 Jan 2000 00:00:00 GMT", "\"v1\"", "Sat, 01 Jan 2000 00:00:05 GMT",
            QDateTime(QDate(2025, 3, 12), QTime(14, 2), Qt::UTC), Body};
}

QByteArray ReadAll(const QString& Path) {
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

std::string Native(const QString& Path) {
    return QFile::encodeName(Path).toStdString();
}

// The file type at Path itself (a link is not followed), or 0 when nothing is there.
mode_t TypeAt(const QString& Path) {
    struct stat Info = {};
    return lstat(Native(Path).c_str(), &Info) == 0 ? Info.st_mode & S_IFMT : 0;
}

QStringList Files(const QString& Folder) {
    return QDir(Folder).entryList(QDir::Files | QDir::Hidden);
}

// Sets the time a copy was last used, as the eviction reads it.
void UsedAt(const QString& Path, int SecondsAgo) {
    namespace fs = std::filesystem;
    fs::last_write_time(fs::path(Path.toStdString()),
                        fs::file_time_type::clock::now() - std::chrono::seconds(SecondsAgo));
}

class OfflineCopies : public testing::Test {
protected:
    QTemporaryDir Dir;
    QString Folder = Dir.path() + "/kelvara";
};

TEST_F(OfflineCopies, AKeptCopyComesBackWholeUnderAHashedName) {
    TOfflineCopies Copies(Folder);
    EXPECT_FALSE(Copies.Find("http://h/a.htm"));
    EXPECT_FALSE(QDir(Folder).exists()) << "nothing is made before a copy is kept";
    // A body with every byte value, and a URL that names a path of its own.
    std::string Body;
    for (int I = 0; I < 256; ++I) Body += char(I);
    const std::string Url = "http://h/../../etc/passwd?\n=x";
    const TOfflineCopy Copy = CopyOf(Url, Body + "\n\nKelvara offline copy 1\n");
    // A URL with a line break cannot be kept: it could not be read back as one line.
    EXPECT_FALSE(Copies.Keep(Copy));
    TOfflineCopy Plain = Copy;
    Plain.Url = "http://h/../../etc/passwd?x";
    ASSERT_TRUE(Copies.Keep(Plain));
    const auto Found = Copies.Find(Plain.Url);
    ASSERT_TRUE(Found);
    EXPECT_EQ(Found->Body, Plain.Body);
    EXPECT_EQ(Found->LastModified, Plain.LastModified);
    EXPECT_EQ(Found->ETag, Plain.ETag);
    EXPECT_EQ(Found->Date, Plain.Date);
    EXPECT_EQ(Found->Saved, Plain.Saved);
    EXPECT_FALSE(Copies.Find("http://h/other"));
    const QStringList Names = Files(Folder);
    ASSERT_EQ(Names.size(), 1);
    EXPECT_THAT(Names[0].toStdString(), testing::MatchesRegex("[0-9a-f]{64}\\.copy"));
    EXPECT_EQ(Copies.PathOf(Plain.Url), Folder + "/" + Names[0]);
}

TEST_F(OfflineCopies, AFieldThatWouldBreakTheLineIsNotKept) {
    TOfflineCopies Copies(Folder);
    TOfflineCopy Copy = CopyOf("http://h/a", "body");
    Copy.ETag = "\"v1\"\r\nX-Injected: 1";
    ASSERT_TRUE(Copies.Keep(Copy));
    const auto Found = Copies.Find("http://h/a");
    ASSERT_TRUE(Found);
    EXPECT_EQ(Found->ETag, "");
    EXPECT_EQ(Found->Body, "body");
}

// Whatever is wrong with the file, the copy is not shown and the file goes, so that the document
// is fetched again.
TEST_F(OfflineCopies, ACopyThatIsNotWholeIsDroppedNeverShown) {
    const struct {
        const char* What;
        std::function<void(QByteArray&)> Spoil;
    } Cases[] = {
        {"a body byte changed", [](QByteArray& D) { D[D.size() - 3] = 'X'; }},
        {"cut short", [](QByteArray& D) { D.chop(4); }},
        {"grown", [](QByteArray& D) { D.append("more"); }},
        {"empty", [](QByteArray& D) { D.clear(); }},
        {"not a copy", [](QByteArray& D) { D = "<html>garbage</html>"; }},
        {"another URL's", [](QByteArray& D) { D.replace("http://h/a", "http://h/b"); }},
        {"no end of header", [](QByteArray& D) { D = D.left(D.indexOf("\n\n")); }},
        {"a size that is no number", [](QByteArray& D) { D.replace("Size: 15", "Size: 1x"); }},
        // The header is covered by the checksum as much as the body.
        {"the ETag altered", [](QByteArray& D) { D.replace("\"v1\"", "\"v2\""); }},
        {"the Last-Modified altered",
         [](QByteArray& D) { D.replace("00:00:00 GMT", "00:00:01 GMT"); }},
        {"the saved date altered", [](QByteArray& D) { D.replace("2025-03-12", "2024-03-12"); }},
        {"the size and the body cut alike",
         [](QByteArray& D) { D.replace("Size: 15", "Size: 14").chop(1); }},
        {"a copy of the first format, whose checksum covered the body alone",
         [](QByteArray& D) { D.replace("offline copy 2", "offline copy 1"); }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TOfflineCopies Copies(Folder);
        ASSERT_TRUE(Copies.Keep(CopyOf("http://h/a", "codes of a game")));
        QFile File(Copies.PathOf("http://h/a"));
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        QByteArray Data = File.readAll();
        File.close();
        C.Spoil(Data);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(Data);
        File.close();
        EXPECT_FALSE(Copies.Find("http://h/a"));
        EXPECT_FALSE(File.exists());
    }
}

// The least recently used copies go first once the copies outgrow the cap; reading a copy counts
// as a use, and the copy just kept always stays.
TEST_F(OfflineCopies, TheCapEvictsTheLeastRecentlyUsedCopies) {
    const std::string Body(1000, 'x');
    const int64_t OneCopy = [&] {
        TOfflineCopies Probe(Dir.path() + "/probe");
        Probe.Keep(CopyOf("http://h/a", Body));
        return QFileInfo(Probe.PathOf("http://h/a")).size();
    }();
    TOfflineCopies Copies(Folder, 3 * OneCopy + OneCopy / 2);
    for (const char* Url : {"http://h/a", "http://h/b", "http://h/c"})
        ASSERT_TRUE(Copies.Keep(CopyOf(Url, Body)));
    UsedAt(Copies.PathOf("http://h/a"), 30);
    UsedAt(Copies.PathOf("http://h/b"), 20);
    UsedAt(Copies.PathOf("http://h/c"), 10);
    ASSERT_TRUE(Copies.Find("http://h/a"));  // a is now the most recently used
    ASSERT_TRUE(Copies.Keep(CopyOf("http://h/d", Body)));
    EXPECT_FALSE(QFile::exists(Copies.PathOf("http://h/b")));
    for (const char* Url : {"http://h/a", "http://h/c", "http://h/d"})
        EXPECT_TRUE(QFile::exists(Copies.PathOf(Url))) << Url;

    // A copy larger than the whole cap is not kept, and evicts nothing.
    EXPECT_FALSE(Copies.Keep(CopyOf("http://h/big", std::string(4 * OneCopy, 'y'))));
    EXPECT_EQ(Files(Folder).size(), 3);
    EXPECT_EQ(TOfflineCopies::MaxTotalBytes, 200LL * 1024 * 1024);
}

// Two instances keep and read the same copies through their own objects: each sees the other's
// copies, a replaced copy is read whole, and a copy evicted by one is simply missing to the other.
TEST_F(OfflineCopies, TwoInstancesShareOnlyTheFiles) {
    TOfflineCopies First(Folder), Second(Folder);
    ASSERT_TRUE(First.Keep(CopyOf("http://h/a", "first")));
    ASSERT_TRUE(Second.Keep(CopyOf("http://h/a", "second, longer")));
    const auto Found = First.Find("http://h/a");
    ASSERT_TRUE(Found);
    EXPECT_EQ(Found->Body, "second, longer");
    QFile::remove(Second.PathOf("http://h/a"));
    EXPECT_FALSE(First.Find("http://h/a"));
    EXPECT_EQ(Files(Folder).size(), 0) << "no temporary file is left beside the copies";
}

// A cache path that is a file, or a FIFO (which would block an open for ever), is no folder.
TEST_F(OfflineCopies, AFolderThatCannotBeMadeKeepsNothingAndSaysWhy) {
    QFile Blocker(Dir.path() + "/file");
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    const QString Fifo = Dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(Native(Fifo).c_str(), 0600), 0);
    for (const QString& Path : {Dir.path() + "/file/kelvara", Dir.path() + "/file", Fifo}) {
        TOfflineCopies Copies(Path);
        const TKeepResult Kept = Copies.Keep(CopyOf("http://h/a", "x"));
        EXPECT_EQ(Kept.Scope, TKeepResult::EveryCopy);
        EXPECT_THAT(Kept.Why, testing::EndsWith(Path.toStdString() + ": Not a directory"));
        EXPECT_FALSE(Copies.Find("http://h/a"));
        EXPECT_THAT(Copies.Refusal(), testing::HasSubstr(Path.toStdString()));
    }
}

// Whatever else stands under a copy's name is never read nor followed: a FIFO would block the
// open for ever, a link to /dev/zero would read until memory runs out, a link to a whole copy
// elsewhere would show what is not ours. The name is ours: what stands there goes, its target
// stays as it was. A folder under the name is left alone, and no copy can be written there.
TEST_F(OfflineCopies, WhatIsNoRegularFileIsNeitherReadNorFollowed) {
    TOfflineCopies Copies(Folder);
    ASSERT_TRUE(Copies.Keep(CopyOf("http://h/other", "x")));
    TOfflineCopies Outside(Dir.path() + "/outside");
    ASSERT_TRUE(Outside.Keep(CopyOf("http://h/a", "not from our folder")));
    const QString Target = Outside.PathOf("http://h/a");
    const QByteArray TargetBytes = ReadAll(Target);
    UsedAt(Target, 3600);
    const auto TargetUsed = std::filesystem::last_write_time(Native(Target));
    const std::string Path = Native(Copies.PathOf("http://h/a"));

    const struct {
        const char* What;
        std::function<int()> Plant;
    } Cases[] = {
        {"a FIFO", [&] { return mkfifo(Path.c_str(), 0600); }},
        {"a link to /dev/zero", [&] { return symlink("/dev/zero", Path.c_str()); }},
        {"a link to a whole copy outside",
         [&] { return symlink(Native(Target).c_str(), Path.c_str()); }},
        {"a link to nowhere", [&] { return symlink("/nonexistent/x", Path.c_str()); }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        ASSERT_EQ(C.Plant(), 0);
        Copies.Touch("http://h/a");
        EXPECT_FALSE(Copies.Find("http://h/a"));
        EXPECT_EQ(TypeAt(Copies.PathOf("http://h/a")), 0u) << "removed";
    }
    EXPECT_EQ(ReadAll(Target), TargetBytes);
    EXPECT_EQ(std::filesystem::last_write_time(Native(Target)), TargetUsed);

    ASSERT_EQ(mkdir(Path.c_str(), 0700), 0);
    EXPECT_FALSE(Copies.Find("http://h/a"));
    EXPECT_EQ(TypeAt(Copies.PathOf("http://h/a")), mode_t(S_IFDIR));
    const TKeepResult Kept = Copies.Keep(CopyOf("http://h/a", "x"));
    EXPECT_EQ(Kept.Scope, TKeepResult::ThisCopy);
    EXPECT_EQ(Kept.Why, "Cannot write the offline copy: Is a directory");
    EXPECT_TRUE(Copies.Find("http://h/other")) << "the other copies are kept and read as ever";
}

// No more is read than a copy may be: a whole copy larger than the store takes is not read.
TEST_F(OfflineCopies, ACopyLargerThanTheStoreTakesIsNotRead) {
    TOfflineCopies Large(Folder), Small(Folder, 4096);
    ASSERT_TRUE(Large.Keep(CopyOf("http://h/a", std::string(5000, 'x'))));
    EXPECT_FALSE(Small.Find("http://h/a"));
    EXPECT_FALSE(QFile::exists(Large.PathOf("http://h/a")));
}

// A link planted under the copy's name is replaced by the copy; the file it led to, outside the
// folder, keeps every byte.
TEST_F(OfflineCopies, KeepingReplacesALinkNeverItsTarget) {
    const QString Precious = Dir.path() + "/precious";
    QFile File(Precious);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("the user's own file");
    File.close();
    ASSERT_TRUE(QDir().mkpath(Folder));
    TOfflineCopies Copies(Folder);
    ASSERT_EQ(symlink(Native(Precious).c_str(), Native(Copies.PathOf("http://h/a")).c_str()), 0);
    ASSERT_TRUE(Copies.Keep(CopyOf("http://h/a", "the copy")));
    EXPECT_EQ(ReadAll(Precious), "the user's own file");
    EXPECT_EQ(TypeAt(Copies.PathOf("http://h/a")), mode_t(S_IFREG));
    const auto Found = Copies.Find("http://h/a");
    ASSERT_TRUE(Found);
    EXPECT_EQ(Found->Body, "the copy");
    EXPECT_EQ(Files(Folder).size(), 1);
}

// The folder, and the folders above it that were missing, are the user's alone; the copies too.
TEST_F(OfflineCopies, TheFolderIsMadeForTheUserAlone) {
    const QString Deep = Dir.path() + "/cache/kelvara";
    TOfflineCopies Copies(Deep);
    ASSERT_TRUE(Copies.Keep(CopyOf("http://h/a", "x")));
    for (const QString& Path : {Dir.path() + "/cache", Deep, Copies.PathOf("http://h/a")}) {
        struct stat Info = {};
        ASSERT_EQ(stat(Native(Path).c_str(), &Info), 0);
        EXPECT_EQ(Info.st_mode & 0777, Path.endsWith(".copy") ? 0600u : 0700u)
            << Path.toStdString();
    }
}

// A folder that belongs to another user could hold anything under our names: it is refused,
// named in the message, and neither read nor written.
TEST_F(OfflineCopies, AnotherUsersFolderIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    TOfflineCopies Copies(Folder);
    ASSERT_TRUE(Copies.Keep(CopyOf("http://h/a", "x")));
    EXPECT_EQ(Copies.Refusal(), "");
    ASSERT_EQ(chown(Native(Folder).c_str(), 65534, 65534), 0);
    const std::string Refusal = "The folder for offline copies " + Folder.toStdString() +
                                " belongs to another user: no copies are kept or read";
    EXPECT_EQ(Copies.Refusal(), Refusal);
    EXPECT_FALSE(Copies.Find("http://h/a"));
    EXPECT_TRUE(QFile::exists(Copies.PathOf("http://h/a"))) << "nothing of theirs is removed";
    const TKeepResult Kept = Copies.Keep(CopyOf("http://h/b", "x"));
    EXPECT_EQ(Kept.Scope, TKeepResult::EveryCopy);
    EXPECT_EQ(Kept.Why, Refusal);
    EXPECT_EQ(Files(Folder).size(), 1);
}

// A full disk and a read-only one (where root cannot write either) keep the good copy byte for
// byte, leave no temporary file, and say why in the system's words.
TEST_F(OfflineCopies, AFullOrReadOnlyDiskKeepsTheGoodCopyAndSaysWhy) {
    ASSERT_TRUE(QDir().mkpath(Folder));
    TScratchMount Mount(Folder, 64 * 1024);
    if (!Mount.Refusal().empty()) GTEST_SKIP() << Mount.Refusal();
    TOfflineCopies Copies(Folder);
    ASSERT_TRUE(Copies.Keep(CopyOf("http://h/a", "good")));
    const QByteArray Good = ReadAll(Copies.PathOf("http://h/a"));

    const TKeepResult Full = Copies.Keep(CopyOf("http://h/a", std::string(200 * 1024, 'x')));
    EXPECT_EQ(Full.Scope, TKeepResult::EveryCopy);
    EXPECT_EQ(Full.Why, "Cannot write offline copies in " + Folder.toStdString() +
                            ": No space left on device");
    EXPECT_EQ(ReadAll(Copies.PathOf("http://h/a")), Good);
    EXPECT_EQ(Files(Folder).size(), 1) << "no temporary file is left";

    ASSERT_TRUE(Mount.MakeReadOnly()) << Mount.Refusal();
    const TKeepResult ReadOnly = Copies.Keep(CopyOf("http://h/a", "newer"));
    EXPECT_EQ(ReadOnly.Scope, TKeepResult::EveryCopy);
    EXPECT_EQ(ReadOnly.Why,
              "Cannot write offline copies in " + Folder.toStdString() + ": Read-only file system");
    const auto Found = Copies.Find("http://h/a");
    ASSERT_TRUE(Found);
    EXPECT_EQ(Found->Body, "good");
}

// A crash during a write leaves its temporary file; the next run's first copy takes it away, and
// nothing else: not a write of another instance still under way, nor a name not of our pattern,
// nor what a link points at.
TEST_F(OfflineCopies, TemporaryFilesACrashLeftGoAndNothingElse) {
    namespace fs = std::filesystem;
    TOfflineCopies Copies(Folder);
    const QString Name = QFileInfo(Copies.PathOf("http://h/crashed.htm")).fileName();
    const QString Random = ".0123456789abcdef.tmp";
    const QString Target = Dir.path() + "/target";
    QDir().mkpath(Folder);
    const auto Make = [&](const QString& File, int SecondsAgo) {
        QFile F(Folder + "/" + File);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("half a copy");
        F.close();
        UsedAt(F.fileName(), SecondsAgo);
    };
    const int Hour = 3600;
    Make("." + Name + Random, Hour);                            // a crash's: goes
    Make("." + Name + ".fedcba9876543210.tmp", 60);             // a write under way
    Make(".notes.txt" + Random, Hour);                          // not a copy's
    Make("." + Name + ".0123.tmp", Hour);                       // not our pattern
    Make("." + Name + ".0123456789ABCDEF.tmp", Hour);           // nor this
    Make(Name.left(10) + Random, Hour);                         // no leading dot
    QDir(Folder).mkdir("." + Name + ".00000000000000aa.tmp");  // a folder
    QFile(Target).open(QIODevice::WriteOnly);
    UsedAt(Target, Hour);
    fs::create_symlink(Target.toStdString(),
                       (Folder + "/." + Name + ".00000000000000bb.tmp").toStdString());
    const QStringList Before = Files(Folder) + QDir(Folder).entryList(QDir::Dirs | QDir::Hidden |
                                                                       QDir::NoDotAndDotDot);

    ASSERT_TRUE(Copies.Keep(CopyOf("http://h/new.htm", "body")));
    QStringList After = Files(Folder) + QDir(Folder).entryList(QDir::Dirs | QDir::Hidden |
                                                                QDir::NoDotAndDotDot);
    After.removeOne(QFileInfo(Copies.PathOf("http://h/new.htm")).fileName());
    QStringList Expected = Before;
    Expected.removeOne("." + Name + Random);
    EXPECT_EQ(After, Expected);
    EXPECT_TRUE(QFile::exists(Target));
    EXPECT_EQ(TypeAt(Folder + "/." + Name + ".00000000000000bb.tmp"), S_IFLNK);
}

TEST(OfflineCopiesFolder, TheUsersCacheFolderNamedKelvara) {
    const QByteArray Saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/tmp/some-cache");
    EXPECT_EQ(TOfflineCopies::DefaultFolder(), "/tmp/some-cache/kelvara");
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(TOfflineCopies::DefaultFolder(), QDir::homePath() + "/.cache/kelvara");
    qputenv("XDG_CACHE_HOME", Saved);
}

}  // namespace
