// The end of a run from outside: a signal in the middle of a download, against the program run
// whole in a process of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "support/ChildProcess.h"
#include "support/TestServer.h"

namespace {
// An environment variable as a test wants it, put back afterwards.
class TEnvironment {
public:
    TEnvironment(const char* Name, const QByteArray& Value) : FName(Name) {
        if (qEnvironmentVariableIsSet(Name)) FOld = qgetenv(Name);
        qputenv(Name, Value);
    }
    ~TEnvironment() {
        if (FOld)
            qputenv(FName, *FOld);
        else
            qunsetenv(FName);
    }

private:
    const char* FName;
    std::optional<QByteArray> FOld;
};

// Whether the run's folder in Tmp holds Document, looking for up to thirty seconds.
bool AwaitDocument(const QDir& Tmp, pid_t Run, const QString& Document) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const QString Folders = QString("kelvara-%1-*").arg(Run);
    while (std::chrono::steady_clock::now() < Deadline) {
        for (const QString& Folder : Tmp.entryList({Folders}, QDir::Dirs))
            if (QFile::exists(Tmp.filePath(Folder + "/" + Document))) return true;
        QThread::msleep(20);
    }
    return false;
}

// True once the server's connection Index has received Text (Save All keeps its pages in memory:
// no document shows where it stands).
bool AwaitRequest(const TTestServer& Server, int Index, const std::string& Text) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < Deadline) {
        if (Server.Connections() > Index &&
            Server.Received(Index).find(Text) != std::string::npos)
            return true;
        QThread::msleep(20);
    }
    return false;
}

pid_t EndedProcess() {
    TChildProcess Ended({"true"});
    const pid_t Pid = Ended.Id();
    Ended.AwaitExit(10000);
    return Pid;
}
}  // namespace

// The server stalls in the middle of a body; the signal must end the download that waits for it
// (or every page Save All has under way), the run, and the run's document folder with its
// partial document. The folder a killed run left before goes at the start.
TEST(EndOfRun, ASignalEndsTheDownloadAndTheRunLeavesNoFolder) {
    const struct {
        const char* Drive;
        int Signal;
        const char* Document;  // for Save All, the request that shows it under way
    } Cases[] = {
        {"list", SIGTERM, "BulletinN64.ini"},
        {"list", SIGINT, "BulletinN64.ini"},
        {"saveall", SIGTERM, "GET /club/n64/a.htm "},
        {"saveall", SIGINT, "GET /club/n64/a.htm "},
    };
    const std::string Stalled =
        "HTTP/1.0 200 OK\r\nContent-Length: 1000000\r\n\r\n[N64]\r\nHalf a list, half a page";
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Drive) + " " + strsignal(C.Signal));
        QTemporaryDir Tmp, Cache;
        const QDir TmpDir(Tmp.path());
        ASSERT_TRUE(TmpDir.mkpath(QString("kelvara-%1-killed/doc.htm").arg(EndedProcess())));
        TEnvironment SetTmp("TMPDIR", Tmp.path().toLocal8Bit());
        TEnvironment SetCache("XDG_CACHE_HOME", Cache.path().toLocal8Bit());
        TEnvironment SetDrive("KV_DRIVE", C.Drive);
        TTestServer Server;
        if (std::string(C.Drive) == "saveall")
            Server.AddScript({"\r\n\r\n", {"HTTP/1.0 200 OK\r\n\r\n[N64]\r\nA=a.htm\r\nB=b.htm\r\n"}});
        Server.AddScript({"\r\n\r\n", {Stalled}, TTestServer::AwaitPeerClose});
        const std::string Base = "http://127.0.0.1:" + Server.PortText() + "/";

        TChildProcess Run({KV_APP_DRIVER, "--list-server", Base + "lists/", "--club-site",
                           Base + "club/"});
        ASSERT_TRUE(Run.Running());
        if (std::string(C.Drive) == "saveall") {
            ASSERT_TRUE(AwaitRequest(Server, 1, C.Document));
            QThread::msleep(100);  // the stalled answer's first bytes on their way
        } else {
            ASSERT_TRUE(AwaitDocument(TmpDir, Run.Id(), C.Document));
        }
        kill(Run.Id(), C.Signal);
        const int Status = Run.AwaitExit(10000);
        ASSERT_NE(Status, -1) << "still running ten seconds after the signal";
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
        EXPECT_EQ(TmpDir.entryList({"kelvara-*"}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
    }
}

// The program itself, idle at its main window: a signal ends it with its document folder, and the
// folder a killed run left before went at its start.
TEST(EndOfRun, TheProgramEndsOnASignalAndLeavesNoFolder) {
    for (const int Signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(Signal));
        QTemporaryDir Tmp, Cache;
        const QDir TmpDir(Tmp.path());
        ASSERT_TRUE(TmpDir.mkpath(QString("kelvara-%1-killed/doc.htm").arg(EndedProcess())));
        TEnvironment SetTmp("TMPDIR", Tmp.path().toLocal8Bit());
        TEnvironment SetCache("XDG_CACHE_HOME", Cache.path().toLocal8Bit());
        TChildProcess Run({KV_KELVARA});
        ASSERT_TRUE(Run.Running());
        const QString Own = QString("kelvara-%1-*").arg(Run.Id());
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (TmpDir.entryList({Own}, QDir::Dirs).isEmpty() &&
               std::chrono::steady_clock::now() < Deadline)
            QThread::msleep(20);
        ASSERT_FALSE(TmpDir.entryList({Own}, QDir::Dirs).isEmpty()) << "no document folder";
        QThread::msleep(500);  // the main window up and its loop turning
        kill(Run.Id(), Signal);
        const int Status = Run.AwaitExit(10000);
        ASSERT_NE(Status, -1) << "still running ten seconds after the signal";
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
        EXPECT_EQ(TmpDir.entryList({"kelvara-*"}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
    }
}

// The command line's export, stalled on the list or on a page: the signal ends its downloads and
// the run with 128 + the signal's number, its document folder gone and no cheat file written.
TEST(EndOfRun, ASignalEndsACommandLineExport) {
    const struct {
        const char* Stalls;
        int Signal;
    } Cases[] = {{"list", SIGTERM}, {"list", SIGINT}, {"page", SIGTERM}, {"page", SIGINT}};
    const std::string Stalled =
        "HTTP/1.0 200 OK\r\nContent-Length: 1000000\r\n\r\n[N64]\r\nHalf a list, half a page";
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Stalls) + " " + strsignal(C.Signal));
        QTemporaryDir Tmp, Cache, Into;
        const QDir TmpDir(Tmp.path());
        TEnvironment SetTmp("TMPDIR", Tmp.path().toLocal8Bit());
        TEnvironment SetCache("XDG_CACHE_HOME", Cache.path().toLocal8Bit());
        TTestServer Server;
        const bool OnPage = std::string(C.Stalls) == "page";
        if (OnPage)
            Server.AddScript({"\r\n\r\n", {"HTTP/1.0 200 OK\r\n\r\n[N64]\r\nA=a.htm\r\nB=b.htm\r\n"}});
        Server.AddScript({"\r\n\r\n", {Stalled}, TTestServer::AwaitPeerClose});
        const std::string Base = "http://127.0.0.1:" + Server.PortText() + "/";

        TChildProcess Run({KV_KELVARA, "--console", "n64", "--export", "text", "--to",
                           Into.path().toStdString(), "--list-server", Base + "lists/",
                           "--club-site", Base + "club/"});
        ASSERT_TRUE(Run.Running());
        if (OnPage) {
            ASSERT_TRUE(AwaitRequest(Server, 1, "GET /club/n64/a.htm "));
            QThread::msleep(100);  // the stalled answer's first bytes on their way
        } else {
            ASSERT_TRUE(AwaitDocument(TmpDir, Run.Id(), "BulletinN64.ini"));
        }
        kill(Run.Id(), C.Signal);
        const int Status = Run.AwaitExit(10000);
        ASSERT_NE(Status, -1) << "still running ten seconds after the signal";
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 128 + C.Signal) << Status;
        EXPECT_EQ(TmpDir.entryList({"kelvara-*"}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
        EXPECT_TRUE(QDir(Into.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}
