// kelvara --console C --check-page FILE|URL as a process without a display: what a page's maker
// reads, and the exit status a script acts on.
#include <gmock/gmock.h>

#include <QFile>

#include "app/cli/CommandLineCheck.h"
#include "cli/ServedProgram.h"

namespace {

// Run, Site and TRun come from TServedProgram.
class CheckPage : public TServedProgram {};

const QString SamplePage = KV_SOURCE_DIR "/sample-site/club/n64/canyonbadgerrescue.htm";
// The codes of SamplePage, one per line: "code", a tab, the name, a tab, then its lines joined by
// " + ".
const std::string SampleCodes =
    "code\tMaster code (must be on)\t80177BF5 585B\n"
    "code\tInfinite energy\t801417E2 5AF5 + 800DFAAA 79E9\n"
    "code\tSlow motion\t801D7044 438B + 8001B5DF AA16\n"
    "code\tInfinite continues\t80102BC6 1474\n"
    "code\tHave all keys\t8002CF20 2E28\n"
    "code\tMax experience\t80064033 91A6 + 800AA174 EB5A\n"
    "code\tLevel select\t801545ED D045 + 8015E556 9811\n"
    "code\tMax money\t800CBC1F 7707\n";

TEST_F(CheckPage, APageWrittenRightListsItsCodesAndEndsWithZero) {
    const TRun File = Run({"--console", "n64", "--check-page", SamplePage});
    EXPECT_EQ(File.Status, CheckClean) << File.Err;
    EXPECT_EQ(File.Out, SampleCodes);
    EXPECT_EQ(File.Err, "");

    // The same page from the served site, then offline from the copy that fetch kept.
    const QString Url = QString::fromStdString(Site->Url("club/n64/canyonbadgerrescue.htm"));
    // The offline run depends on the online run before it in this loop having kept a copy in this
    // test's cache, so the order of the two runs matters.
    for (const QStringList& Arguments :
         {QStringList{"--console", "n64", "--check-page", Url},
          QStringList{"--console", "n64", "--check-page", Url, "--offline"}}) {
        const TRun Fetched = Run(Arguments);
        EXPECT_EQ(Fetched.Status, CheckClean) << Fetched.Err;
        EXPECT_EQ(Fetched.Out, SampleCodes);
    }
}

// The codes that were read come first; then each unread line with its text and the reason; then
// each name used twice. Both "Infinite lives" codes are still listed, and the name is reported
// once.
TEST_F(CheckPage, EachSlipIsReportedWithWhyAndEndsWithOne) {
    const TRun Slips =
        Run({"--console", "n64", "--check-page", KV_SOURCE_DIR "/tests/data/codes/check-n64.htm"});
    EXPECT_EQ(Slips.Status, CheckReported) << Slips.Err;
    EXPECT_EQ(Slips.Out,
              "code\tInfinite lives\t80160DAF B728\n"
              "code\tInfinite lives\t8005D2A2 380B\n"
              "not read\t8012345 0063\tthe address has 7 digits, not 8\n"
              "not read\t8O1A2B3C 0001\ta stray 'O' in the address\n"
              "not read\t800F1E2D 0001\ta code with no name before it\n"
              "name twice\tInfinite lives\n");

    // A page with no code at all has something to report too: the maker gave the wrong console,
    // or the codes are in no shape the program reads.
    const TRun None = Run({"--console", "gb", "--check-page", SamplePage});
    EXPECT_EQ(None.Status, CheckReported);
    EXPECT_EQ(None.Out, "");
    EXPECT_EQ(None.Err, "kelvara: No code was read from the page\n");
}

// What the page says reaches the terminal escaped, as every run's outside text does (the parser
// itself drops C0 controls; a C1 control comes through it).
TEST_F(CheckPage, ThePageReachesTheTerminalEscaped) {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath("hostile.htm");
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("<p>Li\xC2\x9Bves: 80160DAF B728</p><p>Jump\xC2\x9B: 8O1A2B3C 0001</p>");
    File.close();
    const TRun Escaped = Run({"--console", "n64", "--check-page", Path});
    EXPECT_EQ(Escaped.Status, CheckReported);
    EXPECT_EQ(Escaped.Out,
              "code\tLi\\u009bves\t80160DAF B728\n"
              "not read\tJump\\u009b: 8O1A2B3C 0001\ta stray 'O' in the address\n");
}

// Each case fails before anything is checked: a missing file, a folder, a device, a page the
// server lacks, a port with no server, and --offline for a page this fresh cache has never
// fetched.
TEST_F(CheckPage, APageThatCannotBeReadEndsWithThree) {
    QTemporaryDir Folder;
    const QString Url = QString::fromStdString(Site->Url("club/n64/nosuchpage.htm"));
    const struct {
        QStringList Arguments;
        std::string Error;
    } Cases[] = {
        {{"--check-page", Folder.filePath("missing.htm")}, "No such file or directory"},
        {{"--check-page", Folder.path()}, "Is a directory"},
        {{"--check-page", "/dev/null"}, "it is no regular file"},
        {{"--check-page", Url}, "Could not get the page " + Url.toStdString()},
        {{"--check-page", "http://127.0.0.1:9/p.htm"}, "connection refused"},
        {{"--check-page", QString::fromStdString(Site->Url("club/n64/glacierbadgerbrawl.htm")),
          "--offline"},
         "No offline copy"},
    };
    for (const auto& Case : Cases) {
        // Every case gets a valid console, so the only fault in the run is the page.
        const TRun Failed = Run(QStringList{"--console", "n64"} + Case.Arguments);
        EXPECT_EQ(Failed.Status, CheckUnreadable) << Case.Error << "\n" << Failed.Err;
        EXPECT_THAT(Failed.Err, testing::HasSubstr(Case.Error));
        EXPECT_EQ(Failed.Out, "");
    }
}

// Every bad option ends with 2, whichever option it is. The --game message also names --install
// here.
TEST_F(CheckPage, ABadOptionEndsWithTwo) {
    const struct {
        QStringList Arguments;
        const char* Error;
    } Cases[] = {
        {{"--check-page", SamplePage}, "--check-page needs --console"},
        {{"--console", "wii", "--check-page", SamplePage}, "is no console"},
        {{"--console", "n64", "--check-page", ""}, "--check-page needs a file or a URL"},
        {{"--console", "n64", "--check-page", SamplePage, "--search", "x"},
         "--check-page and --search cannot be used together"},
        {{"--console", "n64", "--check-page", SamplePage, "--export", "text"},
         "--check-page and --export cannot be used together"},
        {{"--console", "n64", "--check-page", SamplePage, "--game", "Racer"},
         "--game needs --export or --install"},
    };
    for (const auto& Case : Cases) {
        const TRun Refused = Run(Case.Arguments);
        EXPECT_EQ(Refused.Status, 2) << Case.Error;
        EXPECT_THAT(Refused.Err, testing::HasSubstr(Case.Error));
        EXPECT_EQ(Refused.Out, "");
    }
}

}  // namespace
