#pragma once
// The program run as a process with no display of any kind against the bundled club site, its
// copies and settings in a folder of the test's own: what it prints and its exit status.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "support/ServedSite.h"

struct TRun {
    int Status = -1;
    std::string Out, Err;
};

class TServedProgram : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Site = std::make_unique<TServedSite>(KV_SOURCE_DIR "/sample-site");
    }
    static void TearDownTestSuite() { Site.reset(); }
    void SetUp() override {
        ASSERT_TRUE(Site->Running()) << "python3 -m http.server did not start";
    }

    // The program with no display of any kind, its copies in a cache folder of this test's own.
    TRun Run(QStringList Arguments, const std::string& ClubSite = Site->Url("club/"),
             const std::string& ListServer = Site->Url("lists/")) const {
        QProcess Program;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            Environment.remove(Name);
        const QString Folder = CacheFolder.isEmpty() ? Cache.path() : CacheFolder;
        Environment.insert("XDG_CACHE_HOME", Folder);
        Environment.insert("XDG_CONFIG_HOME", Folder);
        for (const QString& Name : Extra.keys()) Environment.insert(Name, Extra.value(Name));
        Program.setProcessEnvironment(Environment);
        Arguments << "--list-server" << QString::fromStdString(ListServer) << "--club-site"
                  << QString::fromStdString(ClubSite);
        Program.start(KV_KELVARA, Arguments);
        TRun Result;
        if (Program.waitForFinished(60000))
            Result.Status = Program.exitStatus() == QProcess::NormalExit ? Program.exitCode() : -1;
        else
            Program.kill();
        Result.Out = Program.readAllStandardOutput().toStdString();
        Result.Err = Program.readAllStandardError().toStdString();
        return Result;
    }

    // "127.0.0.1:PORT", as a failure names the server.
    static std::string Server(const TServedSite& Served) {
        const std::string Url = Served.Url("");
        return Url.substr(7, Url.size() - 8);
    }

    static inline std::unique_ptr<TServedSite> Site;
    QTemporaryDir Cache;
    QString CacheFolder;  // in place of Cache's, when set
    QProcessEnvironment Extra;  // variables set for the program beside those above
};
