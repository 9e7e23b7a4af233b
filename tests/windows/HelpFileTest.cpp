/*
 * Tests the help file lookup: InstalledDataFolder maps a programs folder to share/kelvara beside
 * it, FindHelpFile prefers kvhelp.txt in the working folder over the data folder's copy and passes
 * over a folder of that name, and EditorCommand builds a notepad command line that
 * QProcess::splitCommand turns back into the same name. Each fixture test gets its own temporary
 * working folder and installed tree.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/windows/HelpFile.h"

namespace {

// A working folder and an installed tree of their own, <tmp>/usr/bin and <tmp>/usr/share/kelvara.
class HelpFileFixture : public testing::Test {
protected:
    void SetUp() override {
        PreviousDir = QDir::currentPath();
        ASSERT_TRUE(QDir().mkpath(Tree.path() + "/work"));
        // Relative names such as "kvhelp.txt" now resolve inside Tree's work folder.
        QDir::setCurrent(Tree.path() + "/work");
        Program = Tree.path() + "/usr/bin";
        Data = Tree.path() + "/usr/share/kelvara";
        ASSERT_TRUE(QDir().mkpath(Program));
        ASSERT_TRUE(QDir().mkpath(Data));
    }
    // Restored so later tests do not keep a working folder inside Tree, which is removed with the
    // fixture.
    void TearDown() override { QDir::setCurrent(PreviousDir); }

    // Opening for writing creates an empty file, which is all FindHelpFile needs.
    static void Touch(const QString& Path) {
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    }

    QTemporaryDir Tree;
    QString PreviousDir, Program, Data;
};

TEST_F(HelpFileFixture, TheDataFolderSitsBesideTheProgramsFolder) {
    EXPECT_EQ(InstalledDataFolder(Program), QDir::cleanPath(Data));
    EXPECT_EQ(InstalledDataFolder("/opt/kelvara/bin"), "/opt/kelvara/share/kelvara");
}

TEST_F(HelpFileFixture, TheWorkingFolderComesFirstThenTheDataFolder) {
    EXPECT_EQ(FindHelpFile(Program), "");
    QDir().mkdir(Data + "/kvhelp.txt");  // a folder of that name is no help text
    EXPECT_EQ(FindHelpFile(Program), "");
    QDir().rmdir(Data + "/kvhelp.txt");

    Touch(Data + "/kvhelp.txt");
    EXPECT_EQ(FindHelpFile(Program), Data + "/kvhelp.txt");
    // Nothing there, and the working folder has no kvhelp.txt yet.
    EXPECT_EQ(FindHelpFile(Tree.path() + "/elsewhere/bin"), "");

    Touch("kvhelp.txt");
    EXPECT_EQ(FindHelpFile(Program), "kvhelp.txt");
}

TEST(HelpFile, TheEditorCommandSplitsBackIntoTheFilesName) {
    EXPECT_EQ(EditorCommand("kvhelp.txt"), "notepad.exe kvhelp.txt");
    EXPECT_EQ(EditorCommand("/usr/share/kelvara/kvhelp.txt"),
              "notepad.exe /usr/share/kelvara/kvhelp.txt");
    for (const QString& Name :
         {QString("/home/a b/share/kelvara/kvhelp.txt"), QString("/opt/\"quoted\" one/kvhelp.txt"),
          QString("/opt/tab\there/kvhelp.txt"),
          QString::fromUtf8("/opt/k\xC3\xA9lvara/kvhelp.txt")}) {
        // The command is decoded as local 8-bit text, so the accented name must survive that
        // encoding.
        const QStringList Parts =
            QProcess::splitCommand(QString::fromLocal8Bit(EditorCommand(Name).c_str()));
        EXPECT_EQ(Parts, QStringList({"notepad.exe", Name})) << Name.toStdString();
    }
}

}  // namespace
