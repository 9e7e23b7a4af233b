#include "app/settings/StartOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>
#include <optional>

#include "app/settings/BaseUrls.h"
#include "app/settings/Consoles.h"
#include "app/settings/RunSettings.h"
#include "app/settings/Settings.h"
#include "text/TerminalText.h"

namespace {
bool Offline = false;
TStartOptions Export;

// The options QGuiApplication and QApplication take from the command line themselves.
const char* const ToolkitOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "name",          "title"};
const char* const ToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

std::string Shown(const QString& Value) {
    return ShownInMessage(Value.toStdString());
}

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
    // The refusal quotes what was typed or set: the parser's words quote it raw.
    Result.Error = ForTerminal(Program + ": " + Why) + "\n";
    return Result;
}

// The export and search options, as --help lists them.
struct TExportOptions {
    QCommandLineOption Console{"console",
                               "With --export, --search or --check-page: the console whose codes "
                               "are exported, searched or checked: gb, n64, psx or sat.",
                               "console"};
    QCommandLineOption Format{"export",
                              "Exports the codes of the console's games as cheat files, one per "
                              "game, without opening a window, and ends: retroarch, duckstation "
                              "(Playstation only) or text. Exit status: 0 when every page was "
                              "read, 1 when any failed.",
                              "format"};
    QCommandLineOption To{"to",
                          "With --export: the folder the files are written into, made when it "
                          "is not there yet.",
                          "folder"};
    QCommandLineOption Game{"game",
                            "With --export: only the game of this name in the list (letter case "
                            "ignored); may be given several times.",
                            "name"};
    QCommandLineOption Search{"search",
                              "Prints every code of the console's games that holds each of the "
                              "words (in its game's name, its name or its lines; letter case "
                              "ignored), one line per code: game, name and lines joined by "
                              "\" + \", separated by tabs; without opening a window, and ends. "
                              "Exit status: 0 when codes were found, 1 when every page was "
                              "searched and none was found, 3 when none was found and the list "
                              "or a page could not be searched.",
                              "words"};
    QCommandLineOption Check{"check-page",
                             "Checks a code page before it is published (a file, or a URL fetched "
                             "as the code pages are), without opening a window, and ends: prints "
                             "each code read (code, name and lines joined by \" + \"), each line "
                             "that looks like a code but is not read (not read, the line and "
                             "why) and each name used twice (name twice and the name), separated "
                             "by tabs. Exit status: 0 when codes were read and there is nothing "
                             "to report, 1 when there is, 2 for a bad option, 3 when the page "
                             "could not be read.",
                             "file or url"};
};

// The console --console names, or why it names none.
std::string ReadConsole(const QCommandLineParser& Parser, const TExportOptions& Options,
                        const char* Asker, TStartOptions& Result) {
    if (!Parser.isSet(Options.Console))
        return std::string(Asker) + " needs --console (gb, n64, psx or sat)";
    const std::string Console = Parser.value(Options.Console).toLower().toStdString();
    for (const TConsole& C : Consoles)
        if (QString(C.Code).toLower().toStdString() == Console) {
            Result.ConsoleIndex = static_cast<uint8_t>(&C - Consoles);
            return {};
        }
    return "--console: " + Shown(Parser.value(Options.Console)) +
           " is no console (gb, n64, psx or sat)";
}

// Why the search options cannot be used, or empty; fills Result when they can.
std::string ReadSearch(const QCommandLineParser& Parser, const TExportOptions& Options,
                       TStartOptions& Result) {
    if (Parser.isSet(Options.Format)) return "--search and --export cannot be used together";
    for (const QCommandLineOption* Option : {&Options.To, &Options.Game})
        if (Parser.isSet(*Option))
            return "--" + Option->names()[0].toStdString() + " needs --export";
    if (std::string Why = ReadConsole(Parser, Options, "--search", Result); !Why.empty())
        return Why;
    Result.Search = true;
    Result.SearchWords = Parser.value(Options.Search).toStdString();
    return {};
}

// Why the page check's options cannot be used, or empty; fills Result when they can.
std::string ReadCheck(const QCommandLineParser& Parser, const TExportOptions& Options,
                      TStartOptions& Result) {
    for (const QCommandLineOption* Option : {&Options.Format, &Options.Search})
        if (Parser.isSet(*Option))
            return "--check-page and --" + Option->names()[0].toStdString() +
                   " cannot be used together";
    for (const QCommandLineOption* Option : {&Options.To, &Options.Game})
        if (Parser.isSet(*Option))
            return "--" + Option->names()[0].toStdString() + " needs --export";
    if (std::string Why = ReadConsole(Parser, Options, "--check-page", Result); !Why.empty())
        return Why;
    if (Parser.value(Options.Check).isEmpty()) return "--check-page needs a file or a URL";
    Result.Check = true;
    Result.CheckPage = Parser.value(Options.Check).toStdString();
    return {};
}

// Why the export options cannot be used together, or empty; fills Result when they can.
std::string ReadExport(const QCommandLineParser& Parser, const TExportOptions& Options,
                       TStartOptions& Result) {
    if (Parser.isSet(Options.Check)) return ReadCheck(Parser, Options, Result);
    if (Parser.isSet(Options.Search)) return ReadSearch(Parser, Options, Result);
    const bool Asked = Parser.isSet(Options.Format);
    if (!Asked && Parser.isSet(Options.Console))
        return "--console needs --export, --search or --check-page";
    for (const QCommandLineOption* Option : {&Options.To, &Options.Game})
        if (!Asked && Parser.isSet(*Option))
            return "--" + Option->names()[0].toStdString() + " needs --export";
    if (!Asked) return {};
    if (std::string Why = ReadConsole(Parser, Options, "--export", Result); !Why.empty())
        return Why;
    if (!Parser.isSet(Options.To) || Parser.value(Options.To).isEmpty())
        return "--export needs --to and a folder";
    const std::optional<TCheatFormat> Format =
        CheatFormatNamed(Parser.value(Options.Format).toLower().toStdString());
    if (!Format)
        return "--export: " + Shown(Parser.value(Options.Format)) +
               " is no format (retroarch, duckstation or text)";
    if (!CheatFormatFits(*Format, static_cast<TCodeGrammar>(Result.ConsoleIndex)))
        return "--export " + Parser.value(Options.Format).toStdString() +
               " holds no codes of the " + Consoles[Result.ConsoleIndex].Name;
    Result.Export = true;
    Result.Format = *Format;
    Result.ExportTo = Parser.value(Options.To).toStdString();
    for (const QString& Game : Parser.values(Options.Game))
        Result.Games.push_back(Game.toStdString());
    return {};
}
}  // namespace

TStartOptions ReadStartOptions(const QStringList& Arguments,
                               const QProcessEnvironment& Environment) {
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
        "offline",
        "Works without any network access: lists and code pages come from the copies "
        "kept of earlier downloads (in $XDG_CACHE_HOME/kelvara, else "
        "~/.cache/kelvara).");
    Parser.addOption(Help);
    Parser.addOption(Version);
    Parser.addOption(Offline);
    const TExportOptions Exports;
    for (const QCommandLineOption* Option :
         {&Exports.Format, &Exports.Console, &Exports.To, &Exports.Game, &Exports.Search,
          &Exports.Check})
        Parser.addOption(*Option);
    for (const TServerSetting& S : Servers) {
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

    if (!Parser.parse(Arguments)) return Refused(Program, Parser.errorText().toStdString());
    if (!Parser.positionalArguments().isEmpty())
        return Refused(Program, "unexpected argument " + Shown(Parser.positionalArguments()[0]));

    TStartOptions Result;
    if (Parser.isSet(Help)) {
        // The parser takes the program's name from the application object, which does not exist
        // yet; the usage line is made here instead.
        const QString Text = Parser.helpText();
        Result.Output =
            ("Usage: " + ProgramName + " [options]" + Text.mid(Text.indexOf('\n'))).toStdString();
        return Result;
    }
    if (Parser.isSet(Version)) {
        Result.Output = "Kelvara Browser " KELVARA_VERSION "\n";
        return Result;
    }
    for (const TServerSetting& S : Servers) {
        const bool Given = Parser.isSet(S.Option);
        const QString Value = Given ? Parser.value(S.Option) : Environment.value(S.Variable);
        if (!Given && Value.isEmpty()) continue;
        const std::string From = Given ? "--" + std::string(S.Option) : S.Variable;
        if (const std::string Why = BaseUrlRefusal(Value.toStdString()); !Why.empty()) {
            Result = Refused(Program, From + ": " + Why);
            Result.ErrorFromEnvironment = !Given;
            return Result;
        }
        Result.*S.Chosen = Value.toStdString();
        Result.*S.From = From;
    }
    Result.Offline = Parser.isSet(Offline);
    if (const std::string Why = ReadExport(Parser, Exports, Result); !Why.empty())
        return Refused(Program, Why);
    Result.Start = true;
    return Result;
}

namespace {

// The --to folder as the bytes it was given in: a name that is not UTF-8 would come out of a
// QString under another name. Read again from the arguments taken byte for byte (Latin-1), where
// every option stands where it stood.
std::string ExportFolderBytes(int argc, char** argv) {
    QStringList Bytes;
    for (int I = 0; I < argc; ++I) Bytes << QString::fromLatin1(argv[I]);
    const TStartOptions Options = ReadStartOptions(Bytes, QProcessEnvironment::systemEnvironment());
    return QString::fromStdString(Options.ExportTo).toLatin1().toStdString();
}

}  // namespace

int TakeStartOptions(int argc, char** argv, TRefusedEvent OnRefusedByEnvironment) {
    QStringList Arguments;
    for (int I = 0; I < argc; ++I) Arguments << QString::fromLocal8Bit(argv[I]);
    TStartOptions Options = ReadStartOptions(Arguments, QProcessEnvironment::systemEnvironment());
    if (Options.Export) {
        if (std::string Folder = ExportFolderBytes(argc, argv); !Folder.empty())
            Options.ExportTo = std::move(Folder);
    }
    std::fputs(Options.Output.c_str(), stdout);
    std::fputs(Options.Error.c_str(), stderr);
    // A value typed on the command line was typed in a terminal, which shows the line.
    if (Options.ErrorFromEnvironment && OnRefusedByEnvironment)
        OnRefusedByEnvironment(argc, argv, QProcessEnvironment::systemEnvironment(), Options.Error);
    if (!Options.Start) return Options.ExitStatus;
    StartRunSettings(Options, SettingsFilePath(QProcessEnvironment::systemEnvironment()));
    Offline = Options.Offline;
    Export = Options;
    return -1;
}

const TStartOptions* CommandLineExport() {
    return Export.Export ? &Export : nullptr;
}

const TStartOptions* CommandLineSearch() {
    return Export.Search ? &Export : nullptr;
}

const TStartOptions* CommandLineCheck() {
    return Export.Check ? &Export : nullptr;
}

bool WorkOffline() {
    return Offline;
}
