// kelvara --export run as a process without a display, against the bundled club site.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/documents/GameList.h"
#include "app/documents/LongLines.h"
#include "app/documents/OfflineCopies.h"
#include "app/settings/Consoles.h"
#include "codes/CheatFormats.h"
#include "codes/PageCodes.h"
#include "core/Streams.h"
#include "core/Text.h"
#include "support/ServedSite.h"
#include "support/TestServer.h"

namespace {

// Status stays -1 when the run is killed for taking too long or does not exit normally; Out and
// Err then stay empty.
struct TExportRun {
    int Status = -1;
    std::string Out, Err;
};

std::string ReadFile(const QString& Path) {
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll().toStdString() : std::string("<none>");
}

// The files an export of Console in Format must write: each game's codes as its page holds them,
// read straight from the site's files.
std::map<std::string, std::string> ExpectedFiles(uint8_t Console, TCheatFormat Format) {
    // Reads the sample site's files straight from the source tree, not over HTTP, so the
    // expectation does not pass through the program's own fetching.
    const QString Site = KV_SOURCE_DIR "/sample-site/";
    const std::string Code = Consoles[Console].Code;
    TStringList Files;
    // SplitGameList fills Files with each row's page file and returns the names as one
    // newline-separated string in Rows.Names, which is split below.
    const TGameRows Rows =
        SplitGameList(ReadFile(Site + "lists/Bulletin" + QString(Code.c_str()) + ".ini"), Files);
    const QStringList Names = QString::fromStdString(Rows.Names).split('\n');
    std::map<std::string, std::string> Expected;
    std::set<std::string> Pages;
    for (int Row = 0; Row < Rows.Count; ++Row) {
        const std::string& File = Files.Get(Row + 1);
        // A row whose page is "NONE" in any letter case has no page. A page already named by an
        // earlier row is skipped, so a page shared by several rows yields one file, named after
        // its first row.
        if (UpperCase(File) == "NONE" || !Pages.insert(File).second) continue;
        const std::vector<TCode> Codes = ReadPageCodes(
            ReadFile(Site + "club/" + QString::fromStdString(LowerCase(Code) + "/" + File)),
            static_cast<TCodeGrammar>(Console));
        // A page with no codes gets no file, so none is expected for it.
        if (Codes.empty()) continue;
        std::string Name = CheatFileName(Names[Row].toStdString(), Format);
        // Dot is the stem's length in the first name, and the loop keeps that stem and only swaps
        // the suffix. With "Racer.txt" taken, N = 2 gives "Racer (2).txt"; if that is taken too, N
        // = 3 gives "Racer (3).txt".
        const size_t Dot = Name.rfind('.');
        for (int N = 2; Expected.count(Name); ++N)
            Name = Name.substr(0, Dot) + " (" + std::to_string(N) + ")" + Name.substr(Dot);
        Expected[Name] = CheatFile(Codes, Format);
    }
    return Expected;
}

class ExportCommandLine : public testing::Test {
protected:
    // One served copy of the sample site for the whole suite; tests that stop a server start their
    // own.
    static void SetUpTestSuite() { Site = std::make_unique<TServedSite>(KV_SOURCE_DIR "/sample-site"); }
    static void TearDownTestSuite() { Site.reset(); }

    // kelvara with Arguments, the servers the served site, no display of any kind; through
    // "/bin/sh -c Shell kelvara ARGUMENTS..." when Shell is given, for arguments that are no text.
    TExportRun Run(QStringList Arguments, bool Served = true, const QString& Shell = {}) const {
        // With Served false the caller gives the servers itself, or none at all for runs that must
        // fail before fetching.
        if (Served)
            Arguments << "--list-server" << QString::fromStdString(Site->Url("lists/"))
                      << "--club-site" << QString::fromStdString(Site->Url("club/"));
        // The display variables are removed so the program has nothing to open a window on. Cache,
        // settings and temporary files go to this test's own folders, so no run reads or writes
        // the user's, and each test starts empty.
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            Environment.remove(Name);
        Environment.insert("XDG_CACHE_HOME", Cache.path());
        Environment.insert("XDG_CONFIG_HOME", Config.path());
        Environment.insert("TMPDIR", Tmp.path());
        QProcess Program;
        Program.setProcessEnvironment(Environment);
        // In shell form, Shell is the script, KV_KELVARA becomes $0 and Arguments become $1
        // onwards.
        if (Shell.isEmpty())
            Program.start(KV_KELVARA, Arguments);
        else
            Program.start("/bin/sh", QStringList{"-c", Shell, KV_KELVARA} + Arguments);
        TExportRun Result;
        // Two minutes at most; a run still going is killed and waited for, so no process outlives
        // the test.
        if (!Program.waitForFinished(120000)) {
            Program.kill();
            Program.waitForFinished();
            return Result;
        }
        // A crash counts as -1, never as an exit code the tests check.
        Result.Status = Program.exitStatus() == QProcess::NormalExit ? Program.exitCode() : -1;
        Result.Out = Program.readAllStandardOutput().toStdString();
        Result.Err = Program.readAllStandardError().toStdString();
        return Result;
    }

    // Hidden files are listed too, so a temporary file left behind by a write would show up and
    // break an equality check.
    std::map<std::string, std::string> Written() const {
        std::map<std::string, std::string> Files;
        for (const QString& Name : QDir(Out.path()).entryList(QDir::Files | QDir::Hidden))
            Files[Name.toStdString()] = ReadFile(Out.path() + "/" + Name);
        return Files;
    }

    static inline std::unique_ptr<TServedSite> Site;
    // Made anew for each test, so every test starts with an empty cache, settings folder and
    // output folder.
    QTemporaryDir Cache, Config, Tmp, Out;
};

TEST_F(ExportCommandLine, EveryCodeOfEveryPageIsWrittenOneFileAGame) {
    ASSERT_TRUE(Site->Running());
    // The upper-case "N64" and "RetroArch" check that console and format names are taken in any
    // letter case.
    const struct {
        const char* Console;
        uint8_t Index;
        const char* Format;
        TCheatFormat Expected;
    } Cases[] = {{"gb", GameBoyConsole, "retroarch", TCheatFormat::RetroArch},
                 {"N64", N64Console, "text", TCheatFormat::Text},
                 {"psx", PSXConsole, "duckstation", TCheatFormat::DuckStation},
                 {"sat", SaturnConsole, "RetroArch", TCheatFormat::RetroArch}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Console);
        // A folder of its own for each case, so one console's files cannot mix into the next
        // comparison.
        QTemporaryDir Into;
        const TExportRun R = Run({"--console", C.Console, "--export", C.Format, "--to", Into.path()});
        EXPECT_EQ(R.Status, 0) << R.Err;
        EXPECT_EQ(R.Err, "");
        const std::map<std::string, std::string> Expected = ExpectedFiles(C.Index, C.Expected);
        ASSERT_FALSE(Expected.empty());
        std::map<std::string, std::string> Files;
        for (const QString& Name : QDir(Into.path()).entryList(QDir::Files | QDir::Hidden))
            Files[Name.toStdString()] = ReadFile(Into.path() + "/" + Name);
        EXPECT_EQ(Files, Expected);
        // One line on the standard output, saying what was written.
        EXPECT_EQ(std::count(R.Out.begin(), R.Out.end(), '\n'), 1) << R.Out;
        EXPECT_NE(R.Out.find(" to " + std::to_string(Expected.size()) + " files"), std::string::npos)
            << R.Out;
        EXPECT_NE(R.Out.find("; 0 failed"), std::string::npos) << R.Out;
    }
}

TEST_F(ExportCommandLine, ABadCommandLineEndsWithTwoAndWritesNothing) {
    const QString To = Out.path();
    const struct {
        QStringList Arguments;
        const char* Named;
    } Cases[] = {
        {{"--console", "snes", "--export", "text", "--to", To}, "snes"},
        {{"--console", "psx", "--export", "cheats", "--to", To}, "cheats"},
        {{"--console", "n64", "--export", "duckstation", "--to", To}, "Nintendo 64"},
        {{"--console", "psx", "--export", "text"}, "--to"},
        {{"--export", "text", "--to", To}, "--console"},
        {{"--game", "Racer"}, "--game"},
        {{"--console", "gb"}, "--console needs --export, --install, --search or --check-page"},
        // What was typed is quoted with its controls escaped.
        {{"--\x1b]0;x\x07"}, "Unknown option '\\x1b]0;x\\x07'"},
        {{"\xc2\x9b" "2J"}, "unexpected argument \"\\u009b2J\""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Arguments.join(' ').toStdString());
        // No servers are given, so each case must be refused from the command line alone.
        const TExportRun R = Run(C.Arguments, false);
        EXPECT_EQ(R.Status, 2);
        EXPECT_NE(R.Err.find(C.Named), std::string::npos) << R.Err;
        EXPECT_EQ(R.Out, "");
    }
    // Several cases pointed --to at Out, yet it must still be empty.
    EXPECT_TRUE(Written().empty());
}

// A game named twice, in any letter case, is exported once.
TEST_F(ExportCommandLine, AGameNamedTwiceIsOneGame) {
    // The second --game differs only in letter case, so one file is written and the summary counts
    // one game.
    const TExportRun R = Run({"--console", "psx", "--export", "text", "--to", Out.path(), "--game",
                              "Chrome Lagoon Overdrive", "--game", "chrome lagoon OVERDRIVE"});
    EXPECT_EQ(R.Status, 0) << R.Err;
    const std::string Name = CheatFileName("Chrome Lagoon Overdrive", TCheatFormat::Text);
    EXPECT_EQ(Written(), (std::map<std::string, std::string>{
                             *ExpectedFiles(PSXConsole, TCheatFormat::Text).find(Name)}));
    EXPECT_NE(R.Out.find(" of 1 game to 1 file; 0 failed\n"), std::string::npos) << R.Out;
}

// The list view shows a long name cut; --game takes it whole, as the list holds it.
TEST_F(ExportCommandLine, AGameIsFoundByItsWholeNameHoweverLong) {
    QTemporaryDir Root;
    // The name runs past LongestShownRow by "Long " and " Tail". A second row holds its first 20
    // characters, a prefix of it, so an export by the whole name that wrote two files would show a
    // prefix match.
    const std::string Long = "Long " + std::string(LongestShownRow, 'x') + " Tail";
    WriteSiteFile(Root.path(), "lists/BulletinN64.ini",
                  "[N64]\n" + Long + "=long.htm\n" + Long.substr(0, 20) + "=short.htm\n");
    for (const char* Page : {"club/n64/long.htm", "club/n64/short.htm"})
        WriteSiteFile(Root.path(), Page, "<p>Lives: 8011A5C3 0063</p>");
    // A site of its own holding only those two rows; each run passes its servers itself, with
    // Served false.
    const TServedSite Served(Root.path());
    const auto Export = [&](const std::string& Game) {
        return Run({"--console", "n64", "--export", "text", "--to", Out.path(), "--game",
                    QString::fromStdString(Game), "--list-server",
                    QString::fromStdString(Served.Url("lists/")), "--club-site",
                    QString::fromStdString(Served.Url("club/"))},
                   false);
    };
    const TExportRun Whole = Export(Long);
    EXPECT_EQ(Whole.Status, 0) << Whole.Err;
    EXPECT_EQ(Written().size(), 1u);
    // The first LongestShownRow characters are no whole name in the list, so they must match
    // nothing.
    const TExportRun Cut = Export(Long.substr(0, LongestShownRow));
    EXPECT_EQ(Cut.Status, 1);
    EXPECT_NE(Cut.Err.find("(no such game in the list)"), std::string::npos) << Cut.Err;
}

TEST_F(ExportCommandLine, GamesAreChosenByNameAndAnUnknownOneFails) {
    // One known name in upper case and one unknown name: the run fails with 1, but the known game
    // is still written.
    const TExportRun R = Run({"--console", "psx", "--export", "text", "--to", Out.path(), "--game",
                              "CHROME LAGOON OVERDRIVE", "--game", "No Such Game"});
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Err.find("No Such Game"), std::string::npos) << R.Err;
    const std::map<std::string, std::string> Files = Written();
    ASSERT_EQ(Files.size(), 1u);
    EXPECT_EQ(Files.begin()->first, CheatFileName("Chrome Lagoon Overdrive", TCheatFormat::Text));
    EXPECT_EQ(Files, (std::map<std::string, std::string>{
                         *ExpectedFiles(PSXConsole, TCheatFormat::Text).find(Files.begin()->first)}));
}

// What was fetched once is exported again from the copies alone, with no server at all.
TEST_F(ExportCommandLine, OfflineReadsTheCopiesAlone) {
    const QStringList Args = {"--console", "n64", "--export", "retroarch", "--to", Out.path()};
    const QStringList Offline = QStringList(Args) << "--offline";
    // Before any online run nothing is held, so the offline export fails with 1 and says why.
    const TExportRun Before = Run(Offline);
    EXPECT_EQ(Before.Status, 1);
    EXPECT_NE(Before.Err.find("offline"), std::string::npos) << Before.Err;
    ASSERT_EQ(Run(Args).Status, 0);
    const std::map<std::string, std::string> Online = Written();
    // removeRecursively removes Out itself, so mkpath makes it again before the offline run writes
    // into it.
    QDir(Out.path()).removeRecursively();
    QDir().mkpath(Out.path());
    const TExportRun After = Run(Offline);
    EXPECT_EQ(After.Status, 0) << After.Err;
    EXPECT_EQ(Written(), Online);
    // The copies also give the same files the site holds.
    EXPECT_EQ(Online, ExpectedFiles(N64Console, TCheatFormat::RetroArch));
}

// With the server stopped once everything was fetched, the export goes on from the copies and
// says so, exit status 0; a page with no copy is named and fails the run.
TEST_F(ExportCommandLine, AStoppedServerLeavesTheCopiesToExport) {
    // A server of its own, so stopping it leaves the suite's Site running.
    auto Own = std::make_unique<TServedSite>(KV_SOURCE_DIR "/sample-site");
    ASSERT_TRUE(Own->Running());
    const QStringList Args = {"--console",     "gb",
                              "--export",      "text",
                              "--to",          Out.path(),
                              "--list-server", QString::fromStdString(Own->Url("lists/")),
                              "--club-site",   QString::fromStdString(Own->Url("club/"))};
    ASSERT_EQ(Run(Args, false).Status, 0);
    // Kept as text before the server goes, since the page's copy is found by this address later.
    const std::string Page = Own->Url("club/gb/tinykitegarden.htm");  // the list's first
    Own.reset();
    // Out is removed entirely and not remade; the export makes it again.
    QDir(Out.path()).removeRecursively();
    const TExportRun Copies = Run(Args, false);
    EXPECT_EQ(Copies.Status, 0) << Copies.Err;
    EXPECT_EQ(Written(), ExpectedFiles(GameBoyConsole, TCheatFormat::Text));
    // With the server stopped, the summary on the standard output, not the error stream, names the
    // refused connection.
    EXPECT_NE(Copies.Out.find("; 0 failed; the server cannot be reached (Connection refused"),
              std::string::npos)
        << Copies.Out;
    EXPECT_NE(Copies.Out.find("pages read from their offline copies"), std::string::npos)
        << Copies.Out;

    // With the copy of the list's first page removed, that game has neither a server nor a copy.
    ASSERT_TRUE(QFile::remove(TOfflineCopies(Cache.path() + "/kelvara").PathOf(Page)));
    const TExportRun Missing = Run(Args, false);
    EXPECT_EQ(Missing.Status, 1);
    EXPECT_NE(Missing.Err.find("(not saved for offline reading, and the server cannot be reached)"),
              std::string::npos)
        << Missing.Err;
}

TEST_F(ExportCommandLine, AServerThatCannotBeReachedFailsWithOne) {
    // Both servers refuse. The list fails first, so no page is tried, and the summary counts
    // nothing exported and one failure.
    const TExportRun R = Run({"--console", "sat", "--export", "text", "--to", Out.path(),
                              "--list-server", "http://127.0.0.1:9/l/", "--club-site",
                              "http://127.0.0.1:9/c/"},
                             false);
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Err,
              "kelvara: Could not get the Sega Saturn list from 127.0.0.1:9: connection refused\n"
              "  Connection refused (Error #10061)\n"
              "  Check the server's address (--list-server, --club-site or the settings file), "
              "try again, or work offline (--offline).\n");
    EXPECT_EQ(R.Out, "Exported 0 codes of 0 games to 0 files; 1 failed\n");
}

// A page that cannot be got names its game and the club site with its port.
TEST_F(ExportCommandLine, APageThatCannotBeGotNamesItsGameAndServer) {
    const std::string Club = Site->Url("noclub/");
    const TExportRun R = Run({"--console", "psx", "--export", "text", "--to", Out.path(), "--game",
                              "Chrome Lagoon Overdrive", "--list-server",
                              QString::fromStdString(Site->Url("lists/")), "--club-site",
                              QString::fromStdString(Club)},
                             false);
    EXPECT_EQ(R.Status, 1);
    const std::string Server = Club.substr(7, Club.find('/', 7) - 7);
    EXPECT_EQ(R.Err, "kelvara: Could not get the code page of Chrome Lagoon Overdrive from " +
                         Server + ": the download failed\n  File not found\n");
}

TEST_F(ExportCommandLine, AFolderThatCannotBeMadeIsNamedWithTheReasonAMissingOneIsMade) {
    // An ordinary empty file, so a folder under it cannot be made.
    const QString File = Out.path() + "/plain";
    QFile Plain(File);
    ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
    Plain.close();
    const QString To = File + "/codes";
    const TExportRun R = Run({"--console", "gb", "--export", "text", "--to", To});
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Err, "kelvara: Cannot write code files in " + To.toStdString() +
                         ": Not a directory\n");

    // A folder not there yet is made, parents and all.
    const QString Missing = Out.path() + "/missing/codes";
    const TExportRun Made = Run({"--console", "gb", "--export", "text", "--to", Missing});
    EXPECT_EQ(Made.Status, 0) << Made.Err;
    EXPECT_FALSE(QDir(Missing).entryList(QDir::Files).isEmpty());
}

// The system would say "File exists" of a link to nothing; the folder is named as such a link.
TEST_F(ExportCommandLine, AFolderThatIsALinkToNothingIsNamedAsOne) {
    const QString Link = Out.path() + "/link";
    // The link points to a path under Out that is never made.
    ASSERT_TRUE(QFile::link(Out.path() + "/nowhere", Link));
    const TExportRun R = Run({"--console", "gb", "--export", "text", "--to", Link});
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(R.Err, "kelvara: Cannot write code files in " + Link.toStdString() +
                         ": it is a link to " + Out.path().toStdString() +
                         "/nowhere, which does not exist\n");
}

// A folder name that is not UTF-8 is made under its own bytes, and told escaped when it fails.
TEST_F(ExportCommandLine, AFolderNameThatIsNotUtf8KeepsItsBytes) {
    // The name ends in two bytes that are not valid UTF-8. A QStringList argument could not carry
    // them, so they go through KV_TO and the shell.
    const std::string Folder = Out.path().toStdString() + "/codes-\xff\xfe";
    qputenv("KV_TO", QByteArray::fromStdString(Folder));
    // The child inherits KV_TO because Run starts from the system environment. exec "$0" "$@"
    // replaces the shell with kelvara and appends --to with the raw bytes.
    const TExportRun R = Run({"--console", "gb", "--export", "text"}, true,
                             "exec \"$0\" \"$@\" --to \"$KV_TO\"");
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_TRUE(std::filesystem::is_directory(Folder));
    EXPECT_FALSE(std::filesystem::is_empty(Folder));
    // Out holds one entry: the folder made under its own bytes, and no second folder under a
    // converted name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Out.path().toStdString()),
                            std::filesystem::directory_iterator()),
              1);

    // A plain file whose name ends in a non-UTF-8 byte, so codes under it cannot be made and the
    // error must show that byte escaped.
    const std::string Blocked = Out.path().toStdString() + "/plain\xff";
    ASSERT_TRUE(std::ofstream(Blocked).good());
    qputenv("KV_TO", QByteArray::fromStdString(Blocked + "/codes"));
    const TExportRun Failed = Run({"--console", "gb", "--export", "text"}, true,
                                  "exec \"$0\" \"$@\" --to \"$KV_TO\"");
    // Cleared so that later tests in this process do not inherit KV_TO.
    qunsetenv("KV_TO");
    EXPECT_EQ(Failed.Status, 1);
    EXPECT_EQ(Failed.Err, "kelvara: Cannot write code files in " + Out.path().toStdString() +
                              "/plain\\xff/codes: Not a directory\n");
}

// A cache folder of another user's is not used: the export says so and fetches every page
// directly, writing every file all the same, and leaves that folder untouched.
TEST_F(ExportCommandLine, AnotherUsersCacheFolderIsPassedByAndEveryPageFetched) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    const QString Folder = Cache.path() + "/kelvara";
    ASSERT_TRUE(QDir().mkpath(Folder));
    // The folder is given to another user and group, which needs root, hence the skip above.
    ASSERT_EQ(chown(QFile::encodeName(Folder).constData(), 65534, 65534), 0);
    const TExportRun R = Run({"--console", "n64", "--export", "text", "--to", Out.path()});
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_NE(R.Err.find(Folder.toStdString() + " belongs to another user"), std::string::npos)
        << R.Err;
    EXPECT_EQ(Written(), ExpectedFiles(N64Console, TCheatFormat::Text));
    EXPECT_NE(R.Out.find("; 0 failed"), std::string::npos) << R.Out;
    // Hidden entries are counted too: nothing may be written into that folder.
    EXPECT_TRUE(QDir(Folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
}

// A file of the same name goes whole, never left half new; nothing else stays behind.
TEST_F(ExportCommandLine, AnExistingFileIsReplacedWhole) {
    const std::map<std::string, std::string> Expected =
        ExpectedFiles(PSXConsole, TCheatFormat::DuckStation);
    const std::string Name = Expected.begin()->first;
    QFile Old(Out.path() + "/" + QString::fromStdString(Name));
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    // 100000 bytes, more than the new file holds, so any part of the old file kept past the new
    // end would break the equality below.
    Old.write(QByteArray(100000, 'x'));
    Old.close();
    ASSERT_EQ(Run({"--console", "psx", "--export", "duckstation", "--to", Out.path()}).Status, 0);
    // Exactly the expected files, with nothing of the old content and no temporary file beside
    // them.
    EXPECT_EQ(Written(), Expected);
}

}  // namespace

// The run without windows names itself to servers as the windows do.
TEST_F(ExportCommandLine, EveryRequestSaysItIsKelvaraBrowser) {
    // One scripted answer for the list, naming one game, and one for that game's page;
    // Content-Length is taken from each body's length.
    TTestServer Server;
    for (const char* Body : {"[N64]\r\nRacer=racer.htm\r\n", "<p>Lives: 8011A5C3 0063</p>"})
        Server.AddScript({"\r\n\r\n", {"HTTP/1.0 200 OK\r\nContent-Length: " +
                                         std::to_string(std::strlen(Body)) + "\r\n\r\n" + Body}});
    const QString Base = "http://127.0.0.1:" + QString::fromStdString(Server.PortText());
    const TExportRun R = Run({"--console", "n64", "--export", "text", "--to", Out.path(),
                              "--list-server", Base + "/lists/", "--club-site", Base + "/club/"},
                             false);
    EXPECT_EQ(R.Status, 0) << R.Err;
    // One connection for the list and one for the page, and each request's headers must carry the
    // same User-Agent line.
    ASSERT_EQ(Server.Connections(), 2);
    for (int I = 0; I < 2; ++I)
        EXPECT_NE(Server.Received(I).find("\r\nUser-Agent: Kelvara-Browser/3.02\r\n"),
                  std::string::npos)
            << Server.Received(I);
}
