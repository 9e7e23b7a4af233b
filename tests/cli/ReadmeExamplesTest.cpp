// The command-line examples README.md gives (--export, --search, --help) are run as written,
// against the bundled club site and without a display, so that an example that stops working (a
// game no longer in the list, an option renamed) fails here.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/ServedSite.h"

namespace {

// The README's indented lines that run kelvara without a window, their comments left out.
QStringList Examples() {
    QFile Readme(KV_SOURCE_DIR "/README.md");
    EXPECT_TRUE(Readme.open(QIODevice::ReadOnly));
    const QRegularExpression Example("^    (kelvara .*--(?:export|search|help).*?)(?:\\s+#.*)?$",
                                     QRegularExpression::MultilineOption);
    QStringList Lines;
    for (const QRegularExpressionMatch& Match :
         Example.globalMatch(QString::fromUtf8(Readme.readAll())))
        Lines << Match.captured(1);
    return Lines;
}

TEST(ReadmeExamples, EveryCommandLineExampleWorksAgainstTheBundledSite) {
    const TServedSite Site(KV_SOURCE_DIR "/sample-site");
    ASSERT_TRUE(Site.Running());
    const QStringList Lines = Examples();
    for (const char* Kind : {"--export", "--search", "--help"})
        EXPECT_TRUE(Lines.filter(Kind).size() > 0) << Kind << " has no example";
    for (const QString& Line : Lines) {
        SCOPED_TRACE(Line.toStdString());
        QTemporaryDir Home, Into;
        QStringList Arguments = QProcess::splitCommand(Line).mid(1);
        // The folders an example names stand for one of the test's own.
        for (QString& Word : Arguments)
            if (Word == "DIR" || Word.startsWith("~/")) Word = Into.path() + "/codes";
        const bool Help = Arguments.contains("--help");
        if (!Help)
            Arguments << "--list-server" << QString::fromStdString(Site.Url("lists/"))
                      << "--club-site" << QString::fromStdString(Site.Url("club/"));
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            Environment.remove(Name);
        for (const char* Name : {"HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
            Environment.insert(Name, Home.path());
        QProcess Program;
        Program.setProcessEnvironment(Environment);
        Program.start(KV_KELVARA, Arguments);
        ASSERT_TRUE(Program.waitForFinished(120000));
        const std::string Out = Program.readAllStandardOutput().toStdString();
        EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Program.exitCode(), 0);
        EXPECT_EQ(Program.readAllStandardError().toStdString(), "");
        if (Help) {
            EXPECT_EQ(Out.rfind("Usage: ", 0), 0u) << Out;
        }
        if (Arguments.contains("--search")) {
            EXPECT_NE(Out, "");
        }
        if (Arguments.contains("--export")) {
            EXPECT_NE(Out.find("; 0 failed"), std::string::npos) << Out;
            EXPECT_FALSE(QDir(Into.path() + "/codes").entryList(QDir::Files).isEmpty());
        }
    }
}

}  // namespace
