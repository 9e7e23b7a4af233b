// kelvara --console C --search WORDS as a process without a display, against the bundled club
// site: what it prints, its exit status, and that --offline reads the copies alone.
#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ServedSite.h"
#include "app/OfflineCopies.h"

namespace {

// Status stays -1 both when the program did not finish within the wait and when it crashed, so a
// test expecting 0, 1 or 2 fails either way. Out and Err still hold whatever the program wrote
// before it ended or was killed.
struct TRun {
    int Status = -1;
    std::string Out, Err;
};

class CommandLineSearch : public testing::Test {
protected:
    // One server for the whole suite. Every run's list server, and by default its club site, point
    // at it.
    static void SetUpTestSuite() {
        Site = std::make_unique<TServedSite>(KV_SOURCE_DIR "/sample-site");
    }
    static void TearDownTestSuite() { Site.reset(); }
    void SetUp() override {
        // A server that reported no port would leave every URL naming port 0, so each test stops
        // here with the reason.
        ASSERT_TRUE(Site->Running()) << "python3 -m http.server did not start";
    }

    // The program with no display of any kind, its copies in a cache folder of this test's own.
    TRun Run(QStringList Arguments, const std::string& ClubSite = Site->Url("club/")) const {
        QProcess Program;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        // With every display variable gone, the program has no screen to open a window on. Both
        // XDG folders point at this fixture's own temporary folder, and the fixture is made anew
        // for each test, so every test starts with no copies and no settings.
        for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            Environment.remove(Name);
        Environment.insert("XDG_CACHE_HOME", Cache.path());
        Environment.insert("XDG_CONFIG_HOME", Cache.path());
        Program.setProcessEnvironment(Environment);
        // These are appended after the test's own arguments. The list server is always the shared
        // site's, while ClubSite may be replaced, for example by an address that refuses
        // connections.
        Arguments << "--list-server" << QString::fromStdString(Site->Url("lists/")) << "--club-site"
                  << QString::fromStdString(ClubSite);
        Program.start(KV_KELVARA, Arguments);
        TRun Result;
        if (Program.waitForFinished(60000))
            Result.Status = Program.exitStatus() == QProcess::NormalExit ? Program.exitCode() : -1;
        else
            Program.kill();
        // The streams are read after a kill as well, so a run that hung still shows what it
        // printed.
        Result.Out = Program.readAllStandardOutput().toStdString();
        Result.Err = Program.readAllStandardError().toStdString();
        return Result;
    }

    static std::unique_ptr<TServedSite> Site;
    QTemporaryDir Cache;
};
std::unique_ptr<TServedSite> CommandLineSearch::Site;

TEST_F(CommandLineSearch, PrintsEachCodeFoundOnALineInListOrder) {
    // Each line is the game, a tab, the code's name, a tab, then the code's lines joined by " + ".
    const TRun Found = Run({"--console", "n64", "--search", "LIVES trials"});
    EXPECT_EQ(Found.Status, 0) << Found.Err;
    EXPECT_EQ(Found.Out,
              "Velvet Gorge Trials\tInfinite lives\t80160DAF B728\n"
              "Quartz Piston Trials\tInfinite lives\t800816BD 91D4 + 8005549F BE0F\n"
              "Turbo Comet Trials\tInfinite lives\t8005D2A2 380B\n");
    EXPECT_EQ(Found.Err, "");

    const TRun None = Run({"--console", "n64", "--search", "nosuchcodeanywhere"});
    // Finding nothing ends with status 1 and prints nothing.
    EXPECT_EQ(None.Status, 1);
    EXPECT_EQ(None.Out, "");
}

TEST_F(CommandLineSearch, OfflineItSearchesTheCopiesAloneAndNamesThePagesNotHeld) {
    // This test's cache starts empty, so even the list has no copy yet.
    const TRun Nothing = Run({"--console", "n64", "--search", "lives", "--offline"});
    EXPECT_EQ(Nothing.Status, 1);
    EXPECT_THAT(Nothing.Err, testing::HasSubstr("No offline copy")) << "the list is not held yet";

    // This online run leaves copies of the list and the pages it fetched in the cache.
    ASSERT_EQ(Run({"--console", "n64", "--search", "lives"}).Status, 0);
    // One page's copy gone, and the club site out of reach: only what is held is searched.
    TOfflineCopies Copies(Cache.path() + "/kelvara");
    ASSERT_TRUE(QFile::remove(Copies.PathOf(Site->Url("club/n64/velvetgorgetrials.htm"))));
    // Copies are found by their full URL, so with another club site address none of the held pages
    // match.
    const TRun Held = Run({"--console", "n64", "--search", "lives trials", "--offline"},
                          "http://127.0.0.1:1/club/");
    EXPECT_EQ(Held.Status, 1) << "the copies are named by the club site's address";
    const TRun Offline = Run({"--console", "n64", "--search", "lives trials", "--offline"});
    EXPECT_EQ(Offline.Status, 0) << Offline.Err;
    EXPECT_EQ(Offline.Out,
              "Quartz Piston Trials\tInfinite lives\t800816BD 91D4 + 8005549F BE0F\n"
              "Turbo Comet Trials\tInfinite lives\t8005D2A2 380B\n");
    EXPECT_THAT(Offline.Err,
                testing::HasSubstr("Velvet Gorge Trials (not saved for offline reading)"));
}

// Without --offline, a club site stopped once its pages were fetched leaves their copies to
// search, and the run says so.
TEST_F(CommandLineSearch, AStoppedServerLeavesTheCopiesToSearch) {
    // A server of the test's own, so stopping it leaves the suite's list server running.
    auto Club = std::make_unique<TServedSite>(KV_SOURCE_DIR "/sample-site");
    ASSERT_TRUE(Club->Running());
    const std::string ClubSite = Club->Url("club/");
    ASSERT_EQ(Run({"--console", "n64", "--search", "lives trials"}, ClubSite).Status, 0);
    // Destroying it kills the server, so its port now refuses connections.
    Club.reset();
    const TRun Copies = Run({"--console", "n64", "--search", "lives trials"}, ClubSite);
    EXPECT_EQ(Copies.Status, 0) << Copies.Err;
    EXPECT_EQ(Copies.Out,
              "Velvet Gorge Trials\tInfinite lives\t80160DAF B728\n"
              "Quartz Piston Trials\tInfinite lives\t800816BD 91D4 + 8005549F BE0F\n"
              "Turbo Comet Trials\tInfinite lives\t8005D2A2 380B\n");
    EXPECT_THAT(Copies.Err, testing::HasSubstr("the server cannot be reached (Connection refused"));
    EXPECT_THAT(Copies.Err, testing::HasSubstr("pages read from their offline copies"));
}

TEST_F(CommandLineSearch, ABadOptionEndsWithStatusTwo) {
    struct TCase {
        QStringList Arguments;
        const char* Error;
    };
    // Every case must end with status 2 and nothing on standard output.
    const TCase Cases[] = {
        {{"--search", "lives"}, "--search needs --console"},
        {{"--console", "wii", "--search", "lives"}, "is no console"},
        {{"--console", "n64", "--search", "lives", "--export", "text"}, "cannot be used together"},
        {{"--console", "n64", "--search", "lives", "--to", "/tmp"}, "--to needs --export"},
        {{"--console", "n64", "--game", "Racer", "--search", "lives"}, "--game needs --export"},
    };
    for (const TCase& Case : Cases) {
        const TRun Refused = Run(Case.Arguments);
        EXPECT_EQ(Refused.Status, 2) << Case.Error;
        EXPECT_THAT(Refused.Err, testing::HasSubstr(Case.Error));
        EXPECT_EQ(Refused.Out, "");
    }
}

}  // namespace
