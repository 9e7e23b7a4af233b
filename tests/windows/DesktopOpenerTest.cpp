// Help and the club's page handed to the desktop's opener: an opener that fails within its watch
// is reported in a box naming what could not be opened; one that succeeds, or is still at work
// when the watch ends, is let go without a word.
#include <gmock/gmock.h>

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/documents/DownloadFailure.h"
#include "app/windows/DesktopOpener.h"
#include "support/RecordingDesktop.h"

namespace {
const TOpened Help{"the help file", "/usr/share/kelvara/kvhelp.txt",
                   "Is a text editor set up for text files?"};

// A fake xdg-open first on PATH for the fixture's life: it writes its arguments to a file, then
// runs Body (the shell's words, "exit 3").
class FakeOpener : public testing::Test {
protected:
    void Use(const std::string& Body) {
        QFile Script(Dir.filePath("xdg-open"));
        ASSERT_TRUE(Script.open(QIODevice::WriteOnly));
        Script.write(("#!/bin/sh\necho \"$@\" > '" + Dir.filePath("args").toStdString() + "'\n" +
                      Body + "\n")
                         .c_str());
        Script.close();
        ASSERT_TRUE(Script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", Dir.path().toLocal8Bit() + ":" + Path);
    }
    void TearDown() override { qputenv("PATH", Path); }
    bool Ran() const { return QFile::exists(Dir.filePath("args")); }
    QByteArray Args() const {
        QFile File(Dir.filePath("args"));
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }

    // The texts and titles of the boxes shown while the loop turns for Ms milliseconds; each is
    // closed at once.
    static std::vector<std::pair<QString, QString>> BoxesWithin(int Ms) {
        std::vector<std::pair<QString, QString>> Boxes;
        QTimer Closer;
        QObject::connect(&Closer, &QTimer::timeout, [&] {
            if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Boxes.emplace_back(Box->windowTitle(), Box->text());
                Box->accept();
            }
        });
        Closer.start(20);
        QTest::qWait(Ms);
        return Boxes;
    }

    QTemporaryDir Dir;
    const QByteArray Path = qgetenv("PATH");
};
}  // namespace

TEST(OpenerFailure, NamesWhatTheOpenerAndWhatToCheck) {
    EXPECT_EQ(OpenerFailureText(Help, 3),
              "Could not open the help file /usr/share/kelvara/kvhelp.txt: xdg-open ended with "
              "status 3. Is a text editor set up for text files?");
    EXPECT_EQ(
        OpenerFailureText({"the club's web page", "http://club/", "Is a web browser set up?"}, -1),
        "Could not open the club's web page http://club/: xdg-open was ended by a signal. "
        "Is a web browser set up?");
}

// The box is the program's, with the error icon, and the opener is watched for three seconds.
TEST(OpenerFailure, TheBoxIsTitledWithTheProgramsName) {
    TRecordingDesktop Desktop;
    OpenOnDesktop("notepad.exe /usr/share/kelvara/kvhelp.txt", SW_SHOWNORMAL, Help);
    ASSERT_EQ(Desktop.Started.size(), 1u);
    EXPECT_EQ(Desktop.WatchMs, 3000u);
    EXPECT_TRUE(Desktop.Boxes.empty());
    ASSERT_TRUE(Desktop.Failed);
    Desktop.Failed(3);
    ASSERT_EQ(Desktop.Boxes.size(), 1u);
    EXPECT_EQ(Desktop.Boxes[0].Text, OpenerFailureText(Help, 3));
    EXPECT_EQ(Desktop.Boxes[0].Caption, ProgramName);
    EXPECT_EQ(Desktop.Boxes[0].Type, MB_OK | MB_ICONERROR);
}

TEST_F(FakeOpener, AnOpenerEndingWithAFailureIsReportedInABox) {
    Use("exit 3");
    OpenOnDesktop("notepad.exe /usr/share/kelvara/kvhelp.txt", SW_SHOWNORMAL, Help);
    const auto Boxes = BoxesWithin(2000);
    EXPECT_EQ(Args(), "/usr/share/kelvara/kvhelp.txt\n");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].first, "Kelvara Browser");
    EXPECT_EQ(Boxes[0].second.toStdString(),
              "Could not open the help file /usr/share/kelvara/kvhelp.txt: xdg-open ended with "
              "status 3. Is a text editor set up for text files?");
}

TEST_F(FakeOpener, AnOpenerEndingWellSaysNothing) {
    Use("exit 0");
    OpenOnDesktop("Start http://127.0.0.1:9/club/", SW_MINIMIZE,
                  {"the club's web page", "http://127.0.0.1:9/club/", "Is a web browser set up?"});
    EXPECT_TRUE(BoxesWithin(1000).empty());
    EXPECT_EQ(Args(), "http://127.0.0.1:9/club/\n");
}

// An opener still at work when the watch ends has handed the request on; what it does later is
// no longer the program's to report.
TEST_F(FakeOpener, AnOpenerFailingAfterTheWatchIsLetGo) {
    Use("sleep 1\nexit 3");
    int Failures = 0;
    EXPECT_GT(
        WinExecWatched("notepad.exe kvhelp.txt", SW_SHOWNORMAL, 200, [&](int) { ++Failures; }),
        31u);
    QTest::qWait(1800);
    EXPECT_TRUE(Ran());
    EXPECT_EQ(Failures, 0);
}

TEST_F(FakeOpener, AnOpenerThatCannotStartIsToldAtOnce) {
    qputenv("PATH", "/nonexistent-kelvara-path");
    bool Called = false;
    EXPECT_LE(WinExecWatched("Start http://x/", SW_MINIMIZE, 200, [&](int) { Called = true; }),
              31u);
    QTest::qWait(300);
    EXPECT_FALSE(Called);
}
