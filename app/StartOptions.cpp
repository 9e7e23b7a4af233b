/*
 * Reads the command line and environment before any application object exists, and decides whether
 * the program starts, prints help or its version, or refuses with exit status 2. The server base
 * URLs come from the Servers table: a command-line option takes precedence over its environment
 * variable, and either is checked with IsBaseUrl. TakeStartOptions prints the outcome, shows a
 * refusal that came from the environment on the desktop, hands the options to StartRunSettings,
 * and records the offline choice that WorkOffline reports.
 */
#include "app/StartOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

#include "app/BaseUrls.h"
#include "app/RunSettings.h"
#include "app/Settings.h"
#include "app/StartRefusal.h"

namespace {
// Set only by TakeStartOptions. The QCommandLineOption named Offline inside ReadStartOptions is a
// different, local name.
bool Offline = false;

// The options QGuiApplication and QApplication take from the command line themselves.
const char* const ToolkitOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "name",          "title"};
const char* const ToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

std::string Shown(const QString& Value) {
    return ShownInMessage(Value.toStdString());
}

// One row per server: its option name, its environment variable, the built-in URL shown in help,
// and the TStartOptions members that receive the chosen URL and where it came from.
struct TServerSetting {
    const char* Option;
    const char* Variable;
    std::string (*BuiltIn)();
    std::string TStartOptions::*Chosen;
    std::string TStartOptions::*From;
};

const TServerSetting Servers[] = {
    {"list-server", "KELVARA_LIST_SERVER", BuiltInListServerBaseUrl, &TStartOptions::ListServer,
     &TStartOptions::ListServerFrom},
    {"club-site", "KELVARA_CLUB_SITE", BuiltInClubSiteBaseUrl, &TStartOptions::ClubSite,
     &TStartOptions::ClubSiteFrom},
};

TStartOptions Refused(const std::string& Program, const std::string& Why) {
    TStartOptions Result;
    Result.ExitStatus = 2;
    Result.Error = Program + ": " + Why + "\n";
    return Result;
}
}  // namespace

TStartOptions ReadStartOptions(const QStringList& Arguments,
                               const QProcessEnvironment& Environment) {
    // An empty argument list still yields a name for messages.
    const QString ProgramName =
        Arguments.isEmpty() ? QStringLiteral("kelvara") : QFileInfo(Arguments[0]).fileName();
    const std::string Program = ProgramName.toStdString();

    QCommandLineParser Parser;
    // The toolkit's options are single-dash words; ours read the same either way.
    Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    Parser.setApplicationDescription(
        "Kelvara Browser: the game codes of the Kelvara Code Club, downloaded and shown as text.");
    const QCommandLineOption Help({"h", "help"}, "Shows this help and ends.");
    const QCommandLineOption Version({"v", "version"}, "Shows the program's version and ends.");
    const QCommandLineOption Offline(
        "offline", "Works without any network access: lists and code pages come from the copies "
                   "kept of earlier downloads (in $XDG_CACHE_HOME/kelvara, else "
                   "~/.cache/kelvara).");
    Parser.addOption(Help);
    Parser.addOption(Version);
    Parser.addOption(Offline);
    for (const TServerSetting& S : Servers) {
        // Tells the two rows apart by their target member, to pick the help wording.
        const bool List = S.Chosen == &TStartOptions::ListServer;
        Parser.addOption(QCommandLineOption(
            S.Option,
            QString("The %1 for this run: a base URL ending in \"/\". Default: $%2, else the "
                    "saved settings (Settings window, Ctrl+Comma), else %3.")
                .arg(List ? "list server (game lists and news)" : "club's web site (code pages)",
                     S.Variable, QString::fromStdString(S.BuiltIn())),
            "url"));
    }
    for (const char* Name : ToolkitOptionsWithValue) {
        QCommandLineOption Option(Name, QString(), "value");
        Option.setFlags(QCommandLineOption::HiddenFromHelp);
        Parser.addOption(Option);
    }
    for (const char* Name : ToolkitFlags) {
        QCommandLineOption Option(Name);
        Option.setFlags(QCommandLineOption::HiddenFromHelp);
        Parser.addOption(Option);
    }

    // The parser's own error, such as an unknown option or a missing value, ends the run with
    // status 2.
    if (!Parser.parse(Arguments)) return Refused(Program, Parser.errorText().toStdString());
    if (!Parser.positionalArguments().isEmpty())
        return Refused(Program, "unexpected argument " + Shown(Parser.positionalArguments()[0]));

    TStartOptions Result;
    if (Parser.isSet(Help)) {
        // The parser takes the program's name from the application object, which does not exist
        // yet; the usage line is made here instead.
        const QString Text = Parser.helpText();
        // The help text is cut at its first newline, which removes the parser's usage line, and
        // "Usage: NAME [options]" is put in its place.
        Result.Output =
            ("Usage: " + ProgramName + " [options]" + Text.mid(Text.indexOf('\n'))).toStdString();
        return Result;
    }
    if (Parser.isSet(Version)) {
        Result.Output = "Kelvara Browser " KELVARA_VERSION "\n";
        return Result;
    }
    // A given option is used even when its value is empty, so it is still checked. An unset or
    // empty environment variable is skipped, and the saved settings or the built-in URL apply.
    for (const TServerSetting& S : Servers) {
        const bool Given = Parser.isSet(S.Option);
        const QString Value = Given ? Parser.value(S.Option) : Environment.value(S.Variable);
        if (!Given && Value.isEmpty()) continue;
        // Names the source in messages and in the result: "--list-server" for the option, or the
        // variable's name such as KELVARA_LIST_SERVER.
        const std::string From = Given ? "--" + std::string(S.Option) : S.Variable;
        if (!IsBaseUrl(Value.toStdString())) {
            Result = Refused(Program, From + ": " + Shown(Value) +
                                          " is not an absolute http or https URL ending in \"/\"");
            // Marks a refusal caused by the environment, which TakeStartOptions also shows on the
            // desktop.
            Result.ErrorFromEnvironment = !Given;
            return Result;
        }
        Result.*S.Chosen = Value.toStdString();
        Result.*S.From = From;
    }
    Result.Offline = Parser.isSet(Offline);
    Result.Start = true;
    return Result;
}

// Returns -1 when the program should go on and start its windows. Otherwise it returns the exit
// status to end with: 0 after help or version, 2 on a refusal.
int TakeStartOptions(int argc, char** argv) {
    QStringList Arguments;
    for (int I = 0; I < argc; ++I) Arguments << QString::fromLocal8Bit(argv[I]);
    const TStartOptions Options =
        ReadStartOptions(Arguments, QProcessEnvironment::systemEnvironment());
    std::fputs(Options.Output.c_str(), stdout);
    std::fputs(Options.Error.c_str(), stderr);
    // A value typed on the command line was typed in a terminal, which shows the line.
    if (Options.ErrorFromEnvironment && DisplayNamed(QProcessEnvironment::systemEnvironment()))
        ShowStartRefusalOnDesktop(argc, argv, QProcessEnvironment::systemEnvironment(),
                                  Options.Error);
    if (!Options.Start) return Options.ExitStatus;
    // Reached only when Start is set, so the run's settings are prepared only for a run that goes
    // on.
    StartRunSettings(Options, SettingsFilePath(QProcessEnvironment::systemEnvironment()));
    Offline = Options.Offline;
    return -1;
}

bool WorkOffline() {
    return Offline;
}
