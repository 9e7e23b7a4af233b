// The one reader of the player's small files (settings, emulator files, a page to check): what
// stands under a name is read whole or refused at once, never waited on, never read past a limit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <fstream>

#include "app/settings/WholeFile.h"

namespace {

TEST(WholeFileRead, EachKindOfNameGetsItsOutcome) {
    QTemporaryDir Dir;
    const std::string Root = Dir.path().toStdString();
    std::ofstream(Root + "/small") << "0123456789";
    std::ofstream(Root + "/long") << std::string(11, 'x');
    ASSERT_EQ(::mkfifo((Root + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("small", (Root + "/link").c_str()), 0);
    ::mkdir((Root + "/folder").c_str(), 0700);

    const TWholeFileRead Small = ReadWholeFile(AT_FDCWD, Root + "/small", 10);
    EXPECT_EQ(Small.Outcome, TWholeFileRead::Read);
    EXPECT_EQ(Small.Bytes, "0123456789");
    EXPECT_EQ(ReadWholeFile(AT_FDCWD, Root + "/long", 10).Outcome, TWholeFileRead::TooLong);
    EXPECT_EQ(ReadWholeFile(AT_FDCWD, Root + "/none", 10).Outcome, TWholeFileRead::Missing);
    // A FIFO with no writer would hold a blocking open for ever; it is named for what it is.
    const TWholeFileRead Fifo = ReadWholeFile(AT_FDCWD, Root + "/fifo", 10);
    EXPECT_EQ(Fifo.Outcome, TWholeFileRead::NotAFile);
    EXPECT_TRUE(S_ISFIFO(Fifo.Mode));
    EXPECT_TRUE(S_ISDIR(ReadWholeFile(AT_FDCWD, Root + "/folder", 10).Mode));
    EXPECT_EQ(ReadWholeFile(AT_FDCWD, Root + "/link", 10).Bytes, "0123456789");

    // In a folder, a link is refused when asked: a file we change must be the file named.
    const int Folder = ::open(Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const TWholeFileRead Link = ReadWholeFile(Folder, "link", 10, false);
    EXPECT_EQ(Link.Outcome, TWholeFileRead::Failed);
    EXPECT_EQ(Link.Error, ELOOP);
    EXPECT_EQ(ReadWholeFile(Folder, "small", 10, false).Bytes, "0123456789");
    ::close(Folder);
}

// Files whose size says nothing of what they hold (as /proc's) are read whole all the same.
TEST(WholeFileRead, AFileThatReportsNoSizeIsReadUpToTheLimit) {
    const TWholeFileRead Status = ReadWholeFile(AT_FDCWD, "/proc/self/status", 1 << 20);
    ASSERT_EQ(Status.Outcome, TWholeFileRead::Read);
    EXPECT_NE(Status.Bytes.find("Pid:"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(AT_FDCWD, "/proc/self/status", 16).Outcome, TWholeFileRead::TooLong);
}

}  // namespace
