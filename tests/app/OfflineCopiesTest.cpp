// The store of offline copies on its own: what a copy keeps, which files it refuses to read, the
// cap and the order of eviction, and where the copies live.
#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

#include "app/OfflineCopies.h"

namespace {

TOfflineCopy CopyOf(const std::string& Url, const std::string& Body) {
    return {Url, "Sat, 01 Jan 2000 00:00:00 GMT", "\"v1\"", "Sat, 01 Jan 2000 00:00:05 GMT",
            QDateTime(QDate(2025, 3, 12), QTime(14, 2), Qt::UTC), Body};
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

TEST_F(OfflineCopies, AFolderThatCannotBeMadeKeepsNothing) {
    QFile Blocker(Dir.path() + "/file");
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    TOfflineCopies Copies(Dir.path() + "/file/kelvara");
    EXPECT_FALSE(Copies.Keep(CopyOf("http://h/a", "x")));
    EXPECT_FALSE(Copies.Find("http://h/a"));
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
