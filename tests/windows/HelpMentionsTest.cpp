// The help text is what a user reads to learn the program: every option --help lists and every
// shortcut a window defines must be found in it, so that a new one cannot be added unsaid.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QShortcut>
#include <memory>
#include <set>

#include "ServedFixture.h"
#include "app/cli/CommandLineSearch.h"
#include "app/settings/StartOptions.h"
#include "app/windows/About.h"
#include "app/windows/CodeBrowser.h"
#include "app/windows/ExportWindow.h"
#include "app/windows/News.h"
#include "app/windows/SearchWindow.h"
#include "app/windows/SendCodesWindow.h"
#include "app/windows/SettingsWindow.h"

namespace {

QString HelpText() {
    QFile File(KV_SOURCE_DIR "/resources/kvhelp.txt");
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    return QString::fromUtf8(File.readAll());
}

// "Ctrl+," is written "Ctrl+Comma" in prose, "Ctrl++" "Ctrl+Plus", "Ctrl+-" "Ctrl+Minus".
QString Spelled(QString Keys) {
    static const std::pair<const char*, const char*> Names[] = {
        {"+,", "+Comma"}, {"++", "+Plus"}, {"+-", "+Minus"}};
    for (const auto& [Sign, Name] : Names)
        if (Keys.endsWith(Sign)) Keys = Keys.chopped(2) + Name;
    return Keys;
}

void Collect(const QObject& Window, std::set<QString>& Keys) {
    for (const QAction* Action : Window.findChildren<QAction*>())
        for (const QKeySequence& Sequence : Action->shortcuts())
            Keys.insert(Spelled(Sequence.toString(QKeySequence::PortableText)));
    for (const QShortcut* Shortcut : Window.findChildren<QShortcut*>())
        for (const QKeySequence& Sequence : Shortcut->keys())
            Keys.insert(Spelled(Sequence.toString(QKeySequence::PortableText)));
}

// The windows need the main window beside them; nothing is downloaded.
class HelpMentions : public TServedFixture {
protected:
    static void SetUpTestSuite() {
        ServeSite([](const QString&) {});
    }
};

TEST_F(HelpMentions, EveryOptionOfTheCommandLine) {
    const TStartOptions Options = ReadStartOptions({"kelvara", "--help"}, {});
    const QString Help = HelpText();
    const QRegularExpression Option("(?<![\\w-])--[a-z][a-z-]*");
    std::set<QString> Seen;
    for (const QRegularExpressionMatch& Match :
         Option.globalMatch(QString::fromStdString(Options.Output)))
        Seen.insert(Match.captured());
    EXPECT_GE(Seen.size(), 10u) << Options.Output;  // the list itself was read
    for (const QString& Name : Seen) EXPECT_TRUE(Help.contains(Name)) << Name.toStdString();
}

// Scripts read the exit status: --help tells each one the search ends with.
TEST_F(HelpMentions, EveryExitStatusOfTheSearch) {
    const TStartOptions Options = ReadStartOptions({"kelvara", "--help"}, {});
    const QString Help = QString::fromStdString(Options.Output).simplified();
    for (const int Status : {SearchFound, SearchNoMatch, SearchFailed})
        EXPECT_TRUE(Help.contains(QString(" %1 when ").arg(Status))) << Status;
}

TEST_F(HelpMentions, EveryShortcutOfEveryWindow) {
    std::set<QString> Keys;
    Collect(*Main, Keys);
    const std::unique_ptr<QWidget> Windows[] = {
        std::make_unique<TGameCode_Form>(), std::make_unique<TNewsForm>(),
        std::make_unique<TAbout_Form>(), std::make_unique<TSettings_Form>(),
        std::make_unique<TSearchCodes_Form>(), std::make_unique<TExportCodes_Form>(),
        std::make_unique<TSendCodes_Form>()};
    for (const auto& Window : Windows) Collect(*Window, Keys);
    // The ones every user meets first must be among them, or the collection missed a kind.
    for (const char* Known : {"F1", "Ctrl+Comma", "Ctrl+Shift+S", "Ctrl+F", "Ctrl+Plus"})
        EXPECT_TRUE(Keys.count(Known)) << Known;
    const QString Help = HelpText();
    for (const QString& Key : Keys) {
        // A whole mention: "F3" must not pass for "Shift+F3" alone, nor "Ctrl+E" for "Ctrl+Enter".
        const QRegularExpression Whole("(?<![\\w+])" + QRegularExpression::escape(Key) +
                                       "(?![\\w])");
        EXPECT_TRUE(Whole.match(Help).hasMatch()) << Key.toStdString();
    }
}

}  // namespace
