// kelvara --console C --search WORDS as a process without a display, against the bundled club
// site: what it prints, its exit status, and that --offline reads the copies alone.
#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/cli/CommandLineSearch.h"
#include "app/documents/OfflineCopies.h"
#include "cli/ServedProgram.h"
#include "support/ServedSite.h"

namespace {

// The fixture adds nothing to TServedProgram; it gives the search tests a suite of their own and
// is the base that HostileSite builds on.
class CommandLineSearch : public TServedProgram {};

TEST_F(CommandLineSearch, PrintsEachCodeFoundOnALineInListOrder) {
    // "LIVES" matches codes described as "Infinite lives", so letter case does not matter. Each
    // game found prints its name, the code's description and the code on one tab-separated line,
    // in the order of the console's list, and a code of two parts is printed joined by " + ".
    const TRun Found = Run({"--console", "n64", "--search", "LIVES trials"});
    EXPECT_EQ(Found.Status, 0) << Found.Err;
    EXPECT_EQ(Found.Out,
              "Velvet Gorge Trials\tInfinite lives\t80160DAF B728\n"
              "Quartz Piston Trials\tInfinite lives\t800816BD 91D4 + 8005549F BE0F\n"
              "Turbo Comet Trials\tInfinite lives\t8005D2A2 380B\n");
    EXPECT_EQ(Found.Err, "");

    // Same fixture and servers as the run above, with only the words changed, so the status 1
    // comes from finding nothing and not from a failure.
    const TRun None = Run({"--console", "n64", "--search", "nosuchcodeanywhere"});
    EXPECT_EQ(None.Status, 1);
    EXPECT_EQ(None.Out, "");
}

TEST_F(CommandLineSearch, OfflineItSearchesTheCopiesAloneAndNamesThePagesNotHeld) {
    // Comes before any run that fetches, so no copy of the list is held. The search therefore
    // fails, where a search with nothing to match would report no match.
    const TRun Nothing = Run({"--console", "n64", "--search", "lives", "--offline"});
    EXPECT_EQ(Nothing.Status, SearchFailed);
    EXPECT_THAT(Nothing.Err, testing::HasSubstr("No offline copy")) << "the list is not held yet";

    // An ordinary run fetches the list and its pages and leaves their copies under the cache
    // folder, which the offline runs below read.
    ASSERT_EQ(Run({"--console", "n64", "--search", "lives"}).Status, 0);
    // One page's copy gone, and the club site out of reach: only what is held is searched.
    TOfflineCopies Copies(Cache.path() + "/kelvara");
    // PathOf maps a page's address to the file its copy is kept in. Removing that file leaves
    // Velvet Gorge Trials, the list's first game, without a copy.
    ASSERT_TRUE(QFile::remove(Copies.PathOf(Site->Url("club/n64/velvetgorgetrials.htm"))));
    const TRun Held = Run({"--console", "n64", "--search", "lives trials", "--offline"},
                          "http://127.0.0.1:1/club/");
    EXPECT_EQ(Held.Status, SearchFailed) << "the copies are named by the club site's address";
    // Back on the default club site, the remaining copies are found. The two games still held are
    // printed, the status stays 0 although one page was missing, and the missing game is named on
    // the error stream.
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
    // A site of its own, apart from the suite's shared Site, so stopping it cannot disturb other
    // tests. ClubSite is kept as text because the address is still needed after the server is
    // gone.
    auto Club = std::make_unique<TServedSite>(KV_SOURCE_DIR "/sample-site");
    ASSERT_TRUE(Club->Running());
    const std::string ClubSite = Club->Url("club/");
    ASSERT_EQ(Run({"--console", "n64", "--search", "lives trials"}, ClubSite).Status, 0);
    // Destroying the served site stops it, so the same address now refuses connections while the
    // copies from the run above remain.
    Club.reset();
    const TRun Copies = Run({"--console", "n64", "--search", "lives trials"}, ClubSite);
    // Without --offline the run still ends with status 0 and prints all three games, exactly as it
    // did while the server was up.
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
    // Each case breaks one rule about which options go together. Every one must be refused with
    // status 2, print nothing on the standard output, and write the quoted text on the error
    // stream.
    const TCase Cases[] = {
        {{"--search", "lives"}, "--search needs --console"},
        {{"--console", "wii", "--search", "lives"}, "is no console"},
        {{"--console", "n64", "--search", "lives", "--export", "text"}, "cannot be used together"},
        {{"--console", "n64", "--search", "lives", "--to", "/tmp"}, "--to needs --export"},
        {{"--console", "n64", "--game", "Racer", "--search", "lives"}, "--game needs --export or --install"},
    };
    for (const TCase& Case : Cases) {
        const TRun Refused = Run(Case.Arguments);
        EXPECT_EQ(Refused.Status, 2) << Case.Error;
        EXPECT_THAT(Refused.Err, testing::HasSubstr(Case.Error));
        EXPECT_EQ(Refused.Out, "");
    }
}

// Every outcome has a status of its own: no match (1) is told only when every page was searched.
TEST_F(CommandLineSearch, EachOutcomeEndsWithAStatusOfItsOwn) {
    // An address the cases below expect to get no answer from; it is used for the list server in
    // one case and for the club site in another.
    const std::string Nowhere = "http://127.0.0.1:9/";
    // An empty ListServer or ClubSite means the suite's served site, as the call below
    // substitutes. The fifth case shows that a search which matched nothing still fails, and does
    // not end with 1, when pages could not be fetched.
    const struct {
        QStringList Arguments;
        std::string ListServer, ClubSite;
        int Status;
    } Cases[] = {
        {{"--console", "n64", "--search", "lives trials"}, "", "", SearchFound},
        {{"--console", "n64", "--search", "nosuchcodeanywhere"}, "", "", SearchNoMatch},
        {{"--console", "n64", "--search", "lives"}, Nowhere + "l/", "", SearchFailed},
        {{"--console", "n64", "--search", "lives"}, Site->Url("nolists/"), "", SearchFailed},
        {{"--console", "n64", "--search", "nosuchcodeanywhere"}, "", Nowhere + "c/", SearchFailed},
        {{"--console", "n64", "--search", "lives"}, "", Site->Url("noclub/"), SearchFailed},
        {{"--console", "n64", "--search", "lives", "--offline"}, "", "", SearchFailed},
        {{"--console", "n64", "--search", "lives", "--to", "x"}, "", "", 2},
    };
    for (const auto& C : Cases) {
        // Nothing held: a copy would stand in for a server that cannot be reached.
        const QTemporaryDir Fresh;
        CacheFolder = Fresh.path();
        const TRun R = Run(C.Arguments, C.ClubSite.empty() ? Site->Url("club/") : C.ClubSite,
                           C.ListServer.empty() ? Site->Url("lists/") : C.ListServer);
        EXPECT_EQ(R.Status, C.Status) << C.Arguments.join(' ').toStdString() << " " << C.ListServer
                                      << " " << C.ClubSite << "\n"
                                      << R.Err;
        // Only statuses 0 and 1 are quiet: found and no-match leave the error stream empty, while
        // each failure and the bad option must write something there.
        EXPECT_EQ(R.Err.empty(), C.Status < 2) << R.Err;
    }
}

// A failure names what could not be got, its server with the port, and what to do.
TEST_F(CommandLineSearch, AFailureNamesTheListOrGameAndTheServer) {
    // The Saturn list is asked of a list server that refuses. The whole error text is checked: the
    // failure with host and port, a line of detail, and the advice on what to try.
    const TRun Refused = Run({"--console", "sat", "--search", "lives"}, Site->Url("club/"),
                             "http://127.0.0.1:9/l/");
    EXPECT_EQ(Refused.Err,
              "kelvara: Could not get the Sega Saturn list from 127.0.0.1:9: connection refused\n"
              "  Connection refused (Error #10061)\n"
              "  Check the server's address (--list-server, --club-site or the settings file), "
              "try again, or work offline (--offline).\n");

    // "nolists/" is a path the served site does not hold, so the server answers but the list is
    // not there. Only the start of the message is checked.
    const TRun Missing = Run({"--console", "gb", "--search", "lives"}, Site->Url("club/"),
                             Site->Url("nolists/"));
    EXPECT_THAT(Missing.Err, testing::StartsWith("kelvara: Could not get the Nintendo GameBoy list "
                                                 "from " + Server(*Site) +
                                                 ": the list is not on the server\n  "));

    // The list is fetched, but the club path is wrong, so the pages cannot be got. The line for
    // Velvet Gorge Trials names the game and the server with its port.
    const TRun Page = Run({"--console", "n64", "--search", "lives"}, Site->Url("noclub/"));
    EXPECT_THAT(Page.Err, testing::HasSubstr("kelvara: Could not get the code page of Velvet Gorge "
                                             "Trials from " + Server(*Site) + ": "));
}

// A site whose names and codes carry terminal commands: a new window title, a cleared screen, a
// clipboard write, a C1 escape, a tab. One game's page is missing, so that its name is told in a
// failure line too.
class HostileSite : public CommandLineSearch {
protected:
    // Built once for the whole suite: the base suite's setup runs first, then the list and pages
    // are written to a temporary folder and served from it. Pages a, b and d share one body, c's
    // description holds a C1 byte inside "Lives", and gone.htm is never written.
    static void SetUpTestSuite() {
        CommandLineSearch::SetUpTestSuite();
        Root = std::make_unique<QTemporaryDir>();
        WriteSiteFile(Root->path(), "lists/BulletinN64.ini",
                      "[N64] hostile\n"
                      "Title\x1B]0;pwned\x07Game=a.htm\n"
                      "Clear\x1B[2JGame=b.htm\n"
                      "Csi\xC2\x9B" "31mGame=c.htm\n"
                      "Tab\tGame=d.htm\n"
                      "Clip\x1B]52;c;aGk\x07Gone=gone.htm\n");
        for (const char* Page : {"a", "b", "d"})
            WriteSiteFile(Root->path(), QString("club/n64/%1.htm").arg(Page),
                          "<p>Lives: 8011A5C3 0063</p>");
        WriteSiteFile(Root->path(), "club/n64/c.htm", "<p>Li\xC2\x9Bves: 8011A5C3 0063</p>");
        Hostile = std::make_unique<TServedSite>(Root->path());
    }
    // Torn down in reverse order: the server stops before the folder it serves is removed, and the
    // base suite is torn down last.
    static void TearDownTestSuite() {
        Hostile.reset();
        Root.reset();
        CommandLineSearch::TearDownTestSuite();
    }

    // True if Text holds a byte below 0x20 other than newline and tab, the byte 0x7F, or 0xC2
    // followed by a byte below 0xA0, which is how UTF-8 writes U+0080 to U+009F. So "\xC2\x9B"
    // counts while "\xC2\xA0" does not. Tab is allowed because the output's fields are split by
    // real tabs.
    static bool HoldsControl(const std::string& Text) {
        for (size_t I = 0; I < Text.size(); ++I) {
            const auto C = static_cast<unsigned char>(Text[I]);
            if ((C < 0x20 && C != '\n' && C != '\t') || C == 0x7F) return true;
            if (C == 0xC2 && I + 1 < Text.size() && static_cast<unsigned char>(Text[I + 1]) < 0xA0)
                return true;
        }
        return false;
    }

    // Static, so the site made in SetUpTestSuite lasts for every test of the suite; inline lets
    // them be defined inside the class.
    static inline std::unique_ptr<QTemporaryDir> Root;
    static inline std::unique_ptr<TServedSite> Hostile;
};

TEST_F(HostileSite, NamesAndCodesReachTheTerminalEscaped) {
    // The search word is the code's address, which every page that was written holds, so each game
    // whose page could be got is found.
    const TRun R = Run({"--console", "n64", "--search", "8011A5C3"}, Hostile->Url("club/"),
                       Hostile->Url("lists/"));
    EXPECT_EQ(R.Status, SearchFound) << R.Err;
    EXPECT_EQ(R.Out,
              "Title\\x1b]0;pwned\\x07Game\tLives\t8011A5C3 0063\n"
              "Clear\\x1b[2JGame\tLives\t8011A5C3 0063\n"
              "Csi\\u009b31mGame\tLi\\u009bves\t8011A5C3 0063\n"
              "Tab\\x09Game\tLives\t8011A5C3 0063\n");
    EXPECT_THAT(R.Err, testing::StartsWith("kelvara: Could not get the code page of "
                                           "Clip\\x1b]52;c;aGk\\x07Gone from " +
                                           Server(*Hostile) + ": "));
    // Besides the exact text, no raw control byte may reach either stream.
    EXPECT_FALSE(HoldsControl(R.Out));
    EXPECT_FALSE(HoldsControl(R.Err));
}

}  // namespace
