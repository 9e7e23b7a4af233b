/*
 * Installs the build once per suite into a temporary prefix with cmake --install, and serves the
 * sample site with a Python HTTP server on a free loopback port; every test then works against
 * that shared tree and server. Programs run through RunToEnd, or through QProcess directly when a
 * test must act on them while they run, in an environment stripped of displays and of the two
 * server variables. Install status and server start are only recorded in SetUpTestSuite, and SetUp
 * asserts on them so that each test fails early on its own. Files and outputs are compared against
 * the source tree and the sample site's list file.
 */
#include <gmock/gmock.h>
#include <signal.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "support/TestServer.h"
#include "support/WebServers.h"

// The build installed into a temporary prefix, as a packager or a user installs it, and the
// installed program started for real. The program takes no test hooks: what it does with a list
// is driven by a test program built from the same code (tests/install/driver), which the tests
// copy beside the installed program so that it finds its help text as the program does.
namespace {
using testing::ElementsAreArray;
using testing::HasSubstr;

// Both come from compile definitions; AppId names the desktop entry, the metainfo record and every
// icon file.
const QString AppId = KELVARA_APP_ID;
const QString Source = KV_SOURCE_DIR;

// Status stays -1 when the program did not start, overran its time or ended by a signal, so a test
// expecting 0 or 2 fails in each of those cases.
struct TRun {
    bool Finished = false;  // ended by itself, within the time allowed
    int Status = -1;        // its exit status when it ended normally
    QString Out, Err;
};

// The environment the programs run in: no display, the off-screen platform unless the test says
// otherwise, a runtime folder of their own.
QProcessEnvironment Environment(const QString& RuntimeDir) {
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    // With both display variables gone no program can reach a real display, whatever the test
    // machine has.
    Env.remove("DISPLAY");
    Env.remove("WAYLAND_DISPLAY");
    // Removed so that only a test's own arguments or inserted values choose the servers.
    Env.remove("KELVARA_LIST_SERVER");
    Env.remove("KELVARA_CLUB_SITE");
    Env.insert("QT_QPA_PLATFORM", "offscreen");
    // Points at the suite's runtime folder, which SetUpTestSuite makes owner-only as the XDG base
    // directory rules require.
    Env.insert("XDG_RUNTIME_DIR", RuntimeDir);
    return Env;
}

// Waits up to 10 s for the start and 120 s for the end; when the start fails Err holds the message
// and Finished stays false.
TRun RunToEnd(const QString& Program, const QStringList& Arguments, const QProcessEnvironment& Env,
              const QString& WorkDir = QString()) {
    QProcess P;
    P.setProcessEnvironment(Env);
    if (!WorkDir.isEmpty()) P.setWorkingDirectory(WorkDir);
    P.start(Program, Arguments);
    TRun R;
    if (!P.waitForStarted(10000)) {
        R.Err = Program + " did not start";
        return R;
    }
    R.Finished = P.waitForFinished(120000);
    // An overrunning program is killed and waited on so it does not outlive the test and its
    // output can still be read.
    if (!R.Finished) P.kill(), P.waitForFinished();
    // Only a normal exit gives an exit code; a crash leaves Status at -1.
    if (R.Finished && P.exitStatus() == QProcess::NormalExit) R.Status = P.exitCode();
    R.Out = QString::fromUtf8(P.readAllStandardOutput());
    R.Err = QString::fromUtf8(P.readAllStandardError());
    return R;
}

std::string Show(const TRun& R) {
    return ("status " + QString::number(R.Status) + "\nout: " + R.Out + "\nerr: " + R.Err)
        .toStdString();
}

QByteArray ReadAll(const QString& Path) {
    QFile F(Path);
    // A missing or unreadable file gives an empty array.
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The rows a list file gives: each entry's name, in order.
std::vector<std::string> ListRows(const QString& ListFile) {
    std::vector<std::string> Rows;
    const QList<QByteArray> Lines = ReadAll(ListFile).split('\n');
    // Starts at 1 to skip the first line; each non-empty line gives the text before its first '=',
    // so "Alpha=x" gives "Alpha", and a line without '=' gives the whole line since left(-1)
    // returns it all.
    for (qsizetype I = 1; I < Lines.size(); ++I) {
        const QByteArray Line = Lines[I].trimmed();
        if (!Line.isEmpty()) Rows.push_back(Line.left(Line.indexOf('=')).toStdString());
    }
    return Rows;
}

// The lines of Text that start with Tag and ": ", without it.
std::vector<std::string> Tagged(const QString& Text, const QString& Tag) {
    std::vector<std::string> Lines;
    for (const QString& Line : Text.split('\n'))
        if (Line.startsWith(Tag + ": ")) Lines.push_back(Line.mid(Tag.size() + 2).toStdString());
    return Lines;
}

class InstalledTree : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The temporary directory lives until TearDownTestSuite, so the installed tree is shared
        // by every test.
        Tree = std::make_unique<QTemporaryDir>();
        QDir().mkpath(Tree->filePath("runtime"));
        QFile::setPermissions(Tree->filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Prefix = Tree->filePath("usr");
        // Install is only recorded here; SetUp asserts on it.
        Install = RunToEnd(KV_CMAKE, {"--install", KV_BUILD_DIR, "--prefix", Prefix}, Env());
        SitePort = UnusedLoopbackPort();
        // Site stays null when the server did not start, which SetUp reports.
        Site = StartPythonServer((Source + "/sample-site").toStdString(), SitePort);
    }
    static void TearDownTestSuite() {
        Site.reset();
        Tree.reset();
    }
    void SetUp() override {
        // Asserting here stops each test before it touches a tree that was not installed.
        ASSERT_EQ(Install.Status, 0) << Show(Install);
        ASSERT_TRUE(Site) << "python3 -m http.server did not start";
    }

    static QProcessEnvironment Env() { return Environment(Tree->filePath("runtime")); }
    static QString Program() { return Prefix + "/bin/kelvara"; }
    static QString SiteUrl(const QString& Path) {
        return QString("http://127.0.0.1:%1/%2").arg(SitePort).arg(Path);
    }

    static inline std::unique_ptr<QTemporaryDir> Tree;
    static inline QString Prefix;
    static inline TRun Install;
    static inline uint16_t SitePort = 0;
    static inline std::unique_ptr<TChildProcess> Site;
};

const int IconSizes[] = {16, 32, 48, 64, 128, 256};

TEST_F(InstalledTree, EachFileGoesToItsGnuFolder) {
    std::vector<std::string> Expected = {
        "bin/kelvara",
        "share/applications/" + AppId.toStdString() + ".desktop",
        "share/kelvara/kvhelp.txt",
        "share/metainfo/" + AppId.toStdString() + ".metainfo.xml",
    };
    for (int N : IconSizes)
        Expected.push_back(
            QString("share/icons/hicolor/%1x%1/apps/%2.png").arg(N).arg(AppId).toStdString());
    std::vector<std::string> Found;
    // Hidden files are listed too, so a stray dot file shows up as unexpected.
    for (QDirIterator It(Prefix, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         It.hasNext();)
        Found.push_back(QDir(Prefix).relativeFilePath(It.next()).toStdString());
    // Both are sorted because the directory iteration order is not fixed.
    std::sort(Expected.begin(), Expected.end());
    std::sort(Found.begin(), Found.end());
    EXPECT_EQ(Found, Expected);

    EXPECT_TRUE(QFileInfo(Program()).isExecutable());
    EXPECT_EQ(ReadAll(Prefix + "/share/kelvara/kvhelp.txt"),
              ReadAll(Source + "/resources/kvhelp.txt"));
}

TEST_F(InstalledTree, TheIconSizesAreThePictureWithItsPixelsKeptSharp) {
    const QImage Picture =
        QImage(Source + "/resources/art/icon.png").convertToFormat(QImage::Format_ARGB32);
    // The picture must be 32 by 32 for the scaling check below to map icon pixels back onto it.
    ASSERT_EQ(Picture.size(), QSize(32, 32));
    for (int N : IconSizes) {
        const QImage Icon =
            QImage(
                QString("%1/share/icons/hicolor/%2x%2/apps/%3.png").arg(Prefix).arg(N).arg(AppId))
                .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(Icon.size(), QSize(N, N)) << N;
        // Sizes 16 and 48 are not whole multiples of 32, so only their size is checked.
        if (N % 32 != 0) continue;
        // Whole multiples repeat each pixel of the picture.
        const int K = N / 32;
        int Differing = 0;
        for (int Y = 0; Y < N; ++Y)
            for (int X = 0; X < N; ++X)
                Differing += Icon.pixel(X, Y) != Picture.pixel(X / K, Y / K);
        EXPECT_EQ(Differing, 0) << N;
    }
}

TEST_F(InstalledTree, TheMenuEntryAndTheSoftwareCentreRecordAreValidAndAgree) {
    const QString Desktop = Prefix + "/share/applications/" + AppId + ".desktop";
    const QString Record = Prefix + "/share/metainfo/" + AppId + ".metainfo.xml";
    const TRun Entry = RunToEnd("desktop-file-validate", {Desktop}, Env());
    EXPECT_EQ(Entry.Status, 0) << Show(Entry);
    // The validator must print nothing at all, so warnings fail the test too.
    EXPECT_EQ(Entry.Out + Entry.Err, "");
    const TRun Check = RunToEnd("appstreamcli", {"validate", "--no-net", Record}, Env());
    EXPECT_EQ(Check.Status, 0) << Show(Check);

    const QString EntryText = QString::fromUtf8(ReadAll(Desktop));
    EXPECT_THAT(EntryText.toStdString(), HasSubstr("\nExec=kelvara\n"));
    EXPECT_THAT(EntryText.toStdString(), HasSubstr("\nIcon=" + AppId.toStdString() + "\n"));
    const std::string RecordText = ReadAll(Record).toStdString();
    EXPECT_THAT(RecordText, HasSubstr("<launchable type=\"desktop-id\">" + AppId.toStdString() +
                                      ".desktop</launchable>"));
    EXPECT_THAT(RecordText, HasSubstr("<binary>kelvara</binary>"));
    EXPECT_THAT(RecordText, HasSubstr("<description>"));
    // Each screenshot named is one of ours, and the first is the default one.
    const QRegularExpression Image("<image[^>]*>(https?://[^<]*/)([^/<]+\\.png)</image>");
    int Shots = 0;
    // Shots is counted in the loop's step, once per match.
    for (auto It = Image.globalMatch(QString::fromStdString(RecordText)); It.hasNext(); ++Shots) {
        const QString Name = It.next().captured(2);
        EXPECT_TRUE(QFile::exists(Source + "/docs/screenshots/" + Name)) << Name.toStdString();
    }
    EXPECT_GE(Shots, 1);
    EXPECT_THAT(RecordText, HasSubstr("<screenshot type=\"default\">"));
}

TEST_F(InstalledTree, VersionAndHelpNeedNoDisplay) {
    QProcessEnvironment NoDisplay = Env();
    // Qt then uses its default platform, which cannot open with both display variables removed.
    NoDisplay.remove("QT_QPA_PLATFORM");  // a window would need the display, and fail

    const TRun Version = RunToEnd(Program(), {"--version"}, NoDisplay);
    EXPECT_EQ(Version.Status, 0) << Show(Version);
    // KV_VERSION is a string literal joined to the text at compile time.
    EXPECT_EQ(Version.Out, "Kelvara Browser " KV_VERSION "\n");
    EXPECT_EQ(Version.Err, "");

    const TRun Help = RunToEnd(Program(), {"--help"}, NoDisplay);
    EXPECT_EQ(Help.Status, 0) << Show(Help);
    EXPECT_THAT(Help.Out.toStdString(), HasSubstr("Usage: kelvara [options]\n"));
    EXPECT_THAT(Help.Out.toStdString(), HasSubstr("--list-server <url>"));
    EXPECT_THAT(Help.Out.toStdString(), HasSubstr("--club-site <url>"));
    EXPECT_EQ(Help.Err, "");
}

TEST_F(InstalledTree, ARefusedValueEndsTheProgramWithStatus2BeforeAnyWindow) {
    struct {
        QStringList Arguments, Environment;
        QString Error;
    } const Cases[] = {
        {{"--list-server", "ftp://lists/"},
         {},
         "kelvara: --list-server: \"ftp://lists/\" is not an absolute http or https URL ending in "
         "\"/\": its scheme \"ftp\" is neither http nor https"},
        {{"--club-site=http://club"},
         {},
         "kelvara: --club-site: \"http://club\" is not an absolute http or https URL ending in "
         "\"/\": it does not end in \"/\""},
        {{},
         {"KELVARA_LIST_SERVER=http://lists/x"},
         "kelvara: KELVARA_LIST_SERVER: \"http://lists/x\" is not an absolute http or https URL "
         "ending in \"/\": it does not end in \"/\""},
        {{"--list-server", "http://lists/"},
         {"KELVARA_CLUB_SITE=club/"},
         "kelvara: KELVARA_CLUB_SITE: \"club/\" is not an absolute http or https URL ending in "
         "\"/\": it has no scheme (http:// or https://)"},
        {{"--club-site"}, {}, "kelvara: Missing value after '--club-site'."},
        {{"--list-servr", "http://lists/"}, {}, "kelvara: Unknown option 'list-servr'."},
    };
    for (const auto& C : Cases) {
        // With no display a window could not open: the program would abort instead.
        QProcessEnvironment E = Env();
        E.remove("QT_QPA_PLATFORM");
        for (const QString& Pair : C.Environment)
            E.insert(Pair.section('=', 0, 0), Pair.section('=', 1));
        const TRun R = RunToEnd(Program(), C.Arguments, E);
        // Status 2 with exactly the expected message on standard error, and nothing on standard
        // output, shows the value was refused before any window.
        EXPECT_EQ(R.Status, 2) << C.Error.toStdString() << "\n" << Show(R);
        EXPECT_EQ(R.Err, C.Error + "\n");
        EXPECT_EQ(R.Out, "");
    }
}

TEST_F(InstalledTree, StartsOffScreenAgainstTheServedSiteAndEndsCleanlyWhenTerminated) {
    QTemporaryDir Temp;
    QProcessEnvironment E = Env();
    // TMPDIR points at Temp so that the document folder is made there, where the test can see it.
    E.insert("TMPDIR", Temp.path());
    QProcess P;
    P.setProcessEnvironment(E);
    P.setWorkingDirectory(Temp.path());
    P.start(Program(), {"--list-server", SiteUrl("lists/"), "--club-site", SiteUrl("club/")});
    ASSERT_TRUE(P.waitForStarted(10000));

    // The main window makes the run's document folder; it stays while the program runs.
    const auto DocumentFolders = [&] {
        return QDir(Temp.path()).entryList({"kelvara-*"}, QDir::Dirs | QDir::Hidden);
    };
    QElapsedTimer Clock;
    Clock.start();
    // Polls every 50 ms until the folder appears, the program ends, or 20 s pass.
    while (DocumentFolders().isEmpty() && P.state() == QProcess::Running && Clock.elapsed() < 20000)
        QThread::msleep(50);
    EXPECT_EQ(DocumentFolders().size(), 1);
    // Half a second more shows the program keeps running after making its folder.
    QThread::msleep(500);
    ASSERT_EQ(P.state(), QProcess::Running) << P.readAllStandardError().toStdString();

    ::kill(static_cast<pid_t>(P.processId()), SIGTERM);
    ASSERT_TRUE(P.waitForFinished(20000));
    EXPECT_EQ(P.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(P.exitCode(), 0);
    // Exit code 0, an empty standard error and the folder removed show that SIGTERM led to a
    // normal shutdown.
    EXPECT_EQ(P.readAllStandardError().toStdString(), "");
    EXPECT_TRUE(DocumentFolders().isEmpty());
}

TEST_F(InstalledTree, FromAMovedInstallTheProgramsCodeDownloadsAListAndFindsItsHelp) {
    // A copy elsewhere, as a relocated prefix, with the driver beside the program.
    const QString Moved = Tree->filePath("moved");
    // cp -a keeps file modes, so the copied program stays executable.
    const TRun Copy = RunToEnd("cp", {"-a", Prefix, Moved}, Env());
    ASSERT_EQ(Copy.Status, 0) << Show(Copy);
    // The driver sits beside the program so it looks for the help text relative to its own place,
    // as the program does.
    ASSERT_TRUE(QFile::copy(KV_DRIVER, Moved + "/bin/kv_install_driver"));
    // Run with this empty folder as working directory, so help found there could not pass the
    // test.
    QTemporaryDir Work;  // no help text in the working folder

    // The expected rows come from the sample site's own list file; at least two are needed for the
    // row check to mean something.
    const std::vector<std::string> Rows = ListRows(Source + "/sample-site/lists/BulletinN64.ini");
    ASSERT_GE(Rows.size(), 2u);
    struct {
        const char* Way;
        QStringList Arguments, Environment;
    } const Ways[] = {
        {"options", {"--list-server", SiteUrl("lists/"), "--club-site", SiteUrl("club/")}, {}},
        {"environment",
         {},
         {"KELVARA_LIST_SERVER=" + SiteUrl("lists/"), "KELVARA_CLUB_SITE=" + SiteUrl("club/")}},
    };
    for (const auto& W : Ways) {
        QProcessEnvironment E = Env();
        for (const QString& Pair : W.Environment)
            E.insert(Pair.section('=', 0, 0), Pair.section('=', 1));
        const TRun R = RunToEnd(Moved + "/bin/kv_install_driver", W.Arguments, E, Work.path());
        ASSERT_EQ(R.Status, 0) << W.Way << "\n" << Show(R);
        // The help line must point into the moved prefix, which shows the help path is found
        // relative to the program.
        EXPECT_THAT(Tagged(R.Out, "help"), ElementsAreArray({"notepad.exe " + Moved.toStdString() +
                                                             "/share/kelvara/kvhelp.txt"}))
            << W.Way;
        // No line tagged "box" may appear.
        EXPECT_THAT(Tagged(R.Out, "box"), testing::IsEmpty()) << W.Way << "\n" << Show(R);
        EXPECT_EQ(Tagged(R.Out, "row"), Rows) << W.Way;
        // At least one page line must contain the first row's name.
        EXPECT_THAT(Tagged(R.Out, "page"), testing::Contains(HasSubstr(Rows[0]))) << W.Way;
    }
}

TEST_F(InstalledTree, TheDebianPackageHoldsTheInstallWithComputedDependencies) {
    const QString Config = QString(KV_BUILD_DIR) + "/CPackConfig.cmake";
    // A build without a CPack configuration skips the test rather than failing it.
    if (!QFile::exists(Config)) GTEST_SKIP() << "no package configuration in this build";
    QTemporaryDir Out;
    const TRun Pack = RunToEnd(KV_CPACK, {"--config", Config, "-B", Out.path()}, Env());
    ASSERT_EQ(Pack.Status, 0) << Show(Pack);
    // Exactly one package file must be made.
    const QStringList Debs = QDir(Out.path()).entryList({"kelvara_*.deb"}, QDir::Files);
    ASSERT_EQ(Debs.size(), 1) << Show(Pack);
    // The source tree's check-package script judges the package's content and dependencies.
    const TRun Check = RunToEnd(Source + "/scripts/check-package", {Out.filePath(Debs[0])}, Env());
    EXPECT_EQ(Check.Status, 0) << Show(Check);
}

}  // namespace
