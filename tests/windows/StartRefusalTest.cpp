// A wrong server variable refuses the run on standard error and, when a display is there, in a
// box too; a wrong option is for the terminal alone.
#include <gmock/gmock.h>

#include <QMessageBox>
#include <QProcess>

#include "Modal.h"
#include "app/settings/StartOptions.h"
#include "app/windows/StartRefusal.h"

namespace {
using testing::StartsWith;

// This builds an environment from "NAME=value" strings: the name ends at the first "=" and the
// value is everything after it, so "DISPLAY=" gives DISPLAY with an empty value.
QProcessEnvironment EnvironmentOf(const QStringList& Pairs) {
    QProcessEnvironment Env;
    for (const QString& Pair : Pairs) Env.insert(Pair.section('=', 0, 0), Pair.section('=', 1));
    return Env;
}

// The program's name goes first, as argv[0] would, so Arguments holds only the options.
TStartOptions Read(const QStringList& Arguments, const QStringList& Environment) {
    return ReadStartOptions(QStringList{"kelvara"} + Arguments, EnvironmentOf(Environment));
}

// This is the exact line that a refused variable prints on standard error, newline included; the
// box test and the run test both compare against it.
const std::string Refusal =
    "kelvara: KELVARA_LIST_SERVER: \"ftp://lists/\" is not an absolute http or https URL ending "
    "in \"/\": its scheme \"ftp\" is neither http nor https\n";
}  // namespace

// No case starts. ErrorFromEnvironment is true only when the refusal comes from a variable and
// every option is good: a valid --list-server does not rescue a bad KELVARA_CLUB_SITE. A bad or
// unknown option, --help or --version is for the terminal alone, even when a variable is also
// wrong.
TEST(StartRefusal, OnlyAVariableRefusedIsToldOnTheDesktop) {
    const struct {
        QStringList Arguments, Environment;
        bool FromEnvironment;
    } Cases[] = {
        {{}, {"KELVARA_LIST_SERVER=ftp://lists/"}, true},
        {{"--list-server", "http://l/"}, {"KELVARA_CLUB_SITE=club"}, true},
        {{"--list-server", "ftp://lists/"}, {}, false},
        {{"--club-site=club"}, {"KELVARA_LIST_SERVER=http://l/"}, false},
        {{"--no-such-option"}, {"KELVARA_LIST_SERVER=ftp://lists/"}, false},
        {{"--help"}, {"KELVARA_LIST_SERVER=ftp://lists/"}, false},
        {{"--version"}, {"KELVARA_LIST_SERVER=ftp://lists/"}, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE((C.Arguments.join(' ') + " | " + C.Environment.join(' ')).toStdString());
        const TStartOptions O = Read(C.Arguments, C.Environment);
        EXPECT_FALSE(O.Start);
        EXPECT_EQ(O.ErrorFromEnvironment, C.FromEnvironment);
    }
    EXPECT_EQ(Read({}, {"KELVARA_LIST_SERVER=ftp://lists/"}).Error, Refusal);
    // With no options and a good variable, ErrorFromEnvironment stays false.
    EXPECT_FALSE(Read({}, {"KELVARA_LIST_SERVER=http://l/"}).ErrorFromEnvironment);
}

// A variable set to an empty value names no display, while any one of the three that has a value
// does.
TEST(StartRefusal, ADisplayIsNamedByAnyOfThreeVariables) {
    EXPECT_FALSE(DisplayNamed(EnvironmentOf({})));
    EXPECT_FALSE(DisplayNamed(EnvironmentOf({"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=/root"})));
    for (const char* Named : {"DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", "QT_QPA_PLATFORM=xcb"})
        EXPECT_TRUE(DisplayNamed(EnvironmentOf({Named}))) << Named;
}

TEST(StartRefusal, TheBoxSaysWhatWasRefusedAndWhatToDo) {
    QString Title, Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    // The test expects IntoModal to run the first function, which opens the box, and the second
    // while the box is modal. Accepting the box lets the first function return, and Shown must
    // come back true.
    const bool Shown =
        IntoModal([] { ShowStartRefusal(Refusal); },
                  [&] {
                      auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                      if (!Box) return;
                      Title = Box->windowTitle();
                      Text = Box->text();
                      Icon = Box->icon();
                      Box->accept();
                  });
    ASSERT_TRUE(Shown);
    EXPECT_EQ(Title, "Kelvara Browser");
    EXPECT_EQ(Icon, QMessageBox::Critical);
    EXPECT_THAT(Text.toStdString(),
                StartsWith(Refusal.substr(0, Refusal.size() - 1) + ".\n\nCorrect the variable"));
}

// The program itself, refused by a variable: exit status 2 and the one line, whatever display is
// named, and never a box nobody could close (off screen) or an abort (a display that is gone).
TEST(StartRefusal, TheRunEndsWithStatusTwoAndOneLineWhateverTheDisplay) {
    // Each case runs the built program with the three display variables removed and only the
    // case's own set, plus a list server whose scheme is ftp.
    const struct {
        const char* Case;
        QStringList Display;
    } Cases[] = {
        {"no display", {}},
        {"off screen", {"QT_QPA_PLATFORM=offscreen"}},
        {"a display that is gone", {"DISPLAY=:7319"}},
        {"a Wayland display that is gone", {"WAYLAND_DISPLAY=kelvara-none-7319"}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Case);
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) Env.remove(Name);
        for (const QString& Pair : C.Display)
            Env.insert(Pair.section('=', 0, 0), Pair.section('=', 1));
        Env.insert("KELVARA_LIST_SERVER", "ftp://lists/");
        QProcess Run;
        Run.setProcessEnvironment(Env);
        Run.start(KV_KELVARA, {});
        // The 30-second limit ends the wait for a run that a box nobody can close, or a display
        // that never answers, would otherwise keep alive.
        ASSERT_TRUE(Run.waitForFinished(30000)) << "still running";
        EXPECT_EQ(Run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Run.exitCode(), 2);
        EXPECT_EQ(Run.readAllStandardError().toStdString(), Refusal);
        // The refusal goes to standard error alone; nothing is written to standard output.
        EXPECT_EQ(Run.readAllStandardOutput().toStdString(), "");
    }
}
