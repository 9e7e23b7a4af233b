/*
 * Turns the command line and the environment into the run's start options, and either ends the run
 * with help, the version or a refusal, or keeps the options for the rest of the run.
 * ReadStartOptions declares the program's options and the toolkit's own on one QCommandLineParser,
 * checks the two server URLs, then hands the mode options to ReadExport, which picks install,
 * check, search or export and lets that reader refuse what does not go together. TakeStartOptions
 * prints what ReadStartOptions gave, and when the run goes on it stores the options in the file's
 * state. CommandLineExport, CommandLineInstall, CommandLineSearch, CommandLineCheck and
 * WorkOffline read that state, so they see it only after TakeStartOptions has returned -1.
 */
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
// Set only by TakeStartOptions, and only for a run that starts; WorkOffline reads it.
bool Offline = false;
// The started run's options, kept whole. Each CommandLine accessor returns it only when its own
// mode flag is set, and before TakeStartOptions it holds a default TStartOptions.
TStartOptions Export;

// The options QGuiApplication and QApplication take from the command line themselves.
const char* const ToolkitOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "name",          "title"};
// The toolkit's options that take no value. Along with ToolkitOptionsWithValue they are declared
// only so that the parser accepts them rather than failing on an unknown option, and they are
// hidden from --help.
const char* const ToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Quotes and escapes a command-line value for a one-line message, going through its UTF-8 bytes.
std::string Shown(const QString& Value) {
    return ShownInMessage(Value.toStdString());
}

// One server the run can be pointed at. Chosen and From are pointers to members of TStartOptions,
// so one loop fills the URL and the text naming its source for both servers; BuiltIn is called
// only to show the default in --help.
struct TServerSetting {
    const char* Option;
    const char* Variable;
    std::string (*BuiltIn)();
    std::string TStartOptions::*Chosen;
    std::string TStartOptions::*From;
};

// The list server comes first, so when both URLs are bad it is the list server's refusal that is
// reported.
const TServerSetting Servers[] = {
    {"list-server", "KELVARA_LIST_SERVER", BuiltInListServerBaseUrl, &TStartOptions::ListServer,
     &TStartOptions::ListServerFrom},
    {"club-site", "KELVARA_CLUB_SITE", BuiltInClubSiteBaseUrl, &TStartOptions::ClubSite,
     &TStartOptions::ClubSiteFrom},
};

// A refusal keeps the fields of a default TStartOptions except ExitStatus and Error, so Start
// stays unset and TakeStartOptions returns ExitStatus.
TStartOptions Refused(const std::string& Program, const std::string& Why) {
    TStartOptions Result;
    // 2 is the status the --check-page help gives for a bad option.
    Result.ExitStatus = 2;
    // The refusal quotes what was typed or set: the parser's words quote it raw.
    Result.Error = ForTerminal(Program + ": " + Why) + "\n";
    return Result;
}

// The export and search options, as --help lists them.
struct TExportOptions {
    // The options are members so the readers can tell them apart by address and take a message's
    // name from names()[0]. The last argument is the value name, which ReadInstall puts into
    // "needs a ..." messages.
    QCommandLineOption Console{"console",
                               "With --export, --install, --search or --check-page: the console "
                               "whose codes are exported, sent, searched or checked: gb, n64, psx "
                               "or sat.",
                               "console"};
    // Its value is lowercased before CheatFormatNamed reads it, so letter case does not matter.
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
    // May repeat; Parser.values returns every name in the order given.
    QCommandLineOption Game{"game",
                            "With --export or --install: only the game of this name in the list "
                            "(letter case ignored); may be given several times.",
                            "name"};
    // The value is lowercased too. ReadInstall refuses the text format here, even though --export
    // accepts it.
    QCommandLineOption Install{
        "install",
        "Sends the codes of the console's games to an emulator, without opening a window, and "
        "ends: retroarch (a cheat file for each of the player's content files of the game, in "
        "the cheats folder of the core that runs it, and in the system's folder for Load Cheat "
        "File) or duckstation (Playstation only: cheats/SERIAL.cht for the serial of the game's "
        "disc). The player's own codes are kept, the file as it was beside it as .bak. Prints "
        "each file written and each game left out, and why. Exit status: 0 when every page was "
        "read, every file written and every game named with --game sent, 1 otherwise.",
        "emulator"};
    QCommandLineOption Content{"content",
                               "With --install retroarch and one --game: the content file (as "
                               "RetroArch runs it) the game's codes go with, in place of the "
                               "playlists' matches.",
                               "file"};
    QCommandLineOption Disc{"disc",
                            "With --install duckstation and one --game: the disc image (.iso, "
                            ".bin, .img or .cue) whose serial the game's codes go with, in "
                            "place of the game folders' matches.",
                            "file"};
    // A flag with no value, which is why the empty-value check in ReadInstall skips it.
    QCommandLineOption Enable{"enable",
                              "With --install: turns the codes on (DuckStation: EnableCheats and "
                              "an Enable line per code in gamesettings/SERIAL.ini; RetroArch: "
                              "each code's enable key)."};
    QCommandLineOption RetroArchConfig{"retroarch-config",
                                       "With --install retroarch: RetroArch's configuration "
                                       "file. Default: retroarch.cfg in $XDG_CONFIG_HOME/"
                                       "retroarch, ~/.config/retroarch or the Flatpak's "
                                       "~/.var/app/org.libretro.RetroArch/config/retroarch.",
                                       "file"};
    QCommandLineOption RetroArchDir{"retroarch-dir",
                                    "With --install retroarch: the folder of RetroArch's own "
                                    "program, which a portable configuration's \":\" stands for.",
                                    "folder"};
    QCommandLineOption DuckStationDir{"duckstation-dir",
                                      "With --install duckstation: DuckStation's data folder. "
                                      "Default: $XDG_DATA_HOME/duckstation, ~/.local/share/"
                                      "duckstation or the Flatpak's ~/.var/app/"
                                      "org.duckstation.DuckStation/data/duckstation.",
                                      "folder"};
    // The words are kept as a single string, just as they were given.
    QCommandLineOption Search{"search",
                              "Prints every code of the console's games that holds each of the "
                              "words (in its game's name, its name or its lines; letter case "
                              "ignored), one line per code: game, name and lines joined by "
                              "\" + \", separated by tabs; without opening a window, and ends. "
                              "Exit status: 0 when codes were found, 1 when every page was "
                              "searched and none was found, 3 when none was found and the list "
                              "or a page could not be searched.",
                              "words"};
    // An empty value, as in --check-page=, is refused by ReadCheck.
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

// Why --to or --game cannot be used without what they go with.
std::string Unasked(const QCommandLineOption& Option) {
    // names()[0] is the long name. For example, "game" gives "--game needs --export or --install"
    // and "to" gives "--to needs --export".
    const std::string Name = Option.names()[0].toStdString();
    return "--" + Name + (Name == "game" ? " needs --export or --install" : " needs --export");
}

// The console --console names, or why it names none.
std::string ReadConsole(const QCommandLineParser& Parser, const TExportOptions& Options,
                        const char* Asker, TStartOptions& Result) {
    // Asker is the option that asked for a console; it starts the message.
    if (!Parser.isSet(Options.Console))
        return std::string(Asker) + " needs --console (gb, n64, psx or sat)";
    // Both sides are lowercased, so "PSX" and "psx" name the same console.
    const std::string Console = Parser.value(Options.Console).toLower().toStdString();
    for (const TConsole& C : Consoles)
        if (QString(C.Code).toLower().toStdString() == Console) {
            // The position in Consoles, found by pointer difference. ReadInstall and ReadExport
            // later cast this index to TCodeGrammar.
            Result.ConsoleIndex = static_cast<uint8_t>(&C - Consoles);
            return {};
        }
    // Quotes the value as it was typed, not lowercased.
    return "--console: " + Shown(Parser.value(Options.Console)) +
           " is no console (gb, n64, psx or sat)";
}

// Why the search options cannot be used, or empty; fills Result when they can.
std::string ReadSearch(const QCommandLineParser& Parser, const TExportOptions& Options,
                       TStartOptions& Result) {
    // ReadExport tries --install and --check-page before it calls this, so --export is the only
    // other mode left to rule out.
    if (Parser.isSet(Options.Format)) return "--search and --export cannot be used together";
    for (const QCommandLineOption* Option : {&Options.To, &Options.Game})
        if (Parser.isSet(*Option))
            return Unasked(*Option);
    // The console is checked only once the combinations have passed, so a clash is reported before
    // a missing --console.
    if (std::string Why = ReadConsole(Parser, Options, "--search", Result); !Why.empty())
        return Why;
    Result.Search = true;
    Result.SearchWords = Parser.value(Options.Search).toStdString();
    return {};
}

// Why the page check's options cannot be used, or empty; fills Result when they can.
std::string ReadCheck(const QCommandLineParser& Parser, const TExportOptions& Options,
                      TStartOptions& Result) {
    // Reached only without --install, so the two modes left to rule out are --export and --search.
    for (const QCommandLineOption* Option : {&Options.Format, &Options.Search})
        if (Parser.isSet(*Option))
            return "--check-page and --" + Option->names()[0].toStdString() +
                   " cannot be used together";
    for (const QCommandLineOption* Option : {&Options.To, &Options.Game})
        if (Parser.isSet(*Option))
            return Unasked(*Option);
    if (std::string Why = ReadConsole(Parser, Options, "--check-page", Result); !Why.empty())
        return Why;
    // Checked after the console, so with both faults the console's message wins.
    if (Parser.value(Options.Check).isEmpty()) return "--check-page needs a file or a URL";
    Result.Check = true;
    Result.CheckPage = Parser.value(Options.Check).toStdString();
    return {};
}

// The options that only --install takes.
std::vector<const QCommandLineOption*> InstallOnly(const TExportOptions& Options) {
    // Every option here other than Enable takes a file or folder as its value.
    return {&Options.Content, &Options.Disc, &Options.Enable, &Options.RetroArchConfig,
            &Options.RetroArchDir, &Options.DuckStationDir};
}

std::string Named(const QCommandLineOption& Option) {
    return "--" + Option.names()[0].toStdString();
}

// Why the options of a sending to an emulator cannot be used, or empty; fills Result when they can.
std::string ReadInstall(const QCommandLineParser& Parser, const TExportOptions& Options,
                        TStartOptions& Result) {
    // The checks run in order: clashing modes, then --to, then the console, then the emulator,
    // then places meant for the other emulator, then empty values, then --game.
    for (const QCommandLineOption* Option : {&Options.Format, &Options.Search, &Options.Check})
        if (Parser.isSet(*Option))
            return "--install and " + Named(*Option) + " cannot be used together";
    if (Parser.isSet(Options.To)) return "--to needs --export";
    if (std::string Why = ReadConsole(Parser, Options, "--install", Result); !Why.empty())
        return Why;
    // Lowercased here, so the message at 289 shows the emulator in lower case.
    const std::string Emulator = Parser.value(Options.Install).toLower().toStdString();
    const std::optional<TCheatFormat> Format = CheatFormatNamed(Emulator);
    // Text is a format --export can write, but it is not an emulator codes can be sent to.
    if (!Format || *Format == TCheatFormat::Text)
        return "--install: " + Shown(Parser.value(Options.Install)) +
               " is no emulator (retroarch or duckstation)";
    // CheatFormatFits decides whether the emulator can take this console's codes; the console was
    // checked just above.
    if (!CheatFormatFits(*Format, static_cast<TCodeGrammar>(Result.ConsoleIndex)))
        return "--install " + Emulator + " runs no games of the " +
               Consoles[Result.ConsoleIndex].Name;
    const bool RetroArch = *Format == TCheatFormat::RetroArch;
    // Each place belongs to one emulator: named for the other, it was meant for something else.
    for (const QCommandLineOption* Option :
         {&Options.Disc, &Options.DuckStationDir, &Options.Content, &Options.RetroArchConfig,
          &Options.RetroArchDir}) {
        // Theirs means the option belongs to DuckStation. For example, --install retroarch --disc
        // a.iso gives "--disc needs --install duckstation", and --install duckstation --content x
        // gives "--content needs --install retroarch".
        const bool Theirs = Option == &Options.Disc || Option == &Options.DuckStationDir;
        if (Parser.isSet(*Option) && Theirs == RetroArch)
            return Named(*Option) + " needs --install " + (Theirs ? "duckstation" : "retroarch");
    }
    // An option given with an empty value is refused: --content= gives "--content needs a file"
    // and --retroarch-dir= gives "--retroarch-dir needs a folder".
    for (const QCommandLineOption* Option : InstallOnly(Options))
        if (Option != &Options.Enable && Parser.isSet(*Option) && Parser.value(*Option).isEmpty())
            return Named(*Option) + " needs a " + Option->valueName().toStdString();
    // The games are gathered before the check below, which counts them.
    for (const QString& Game : Parser.values(Options.Game)) Result.Games.push_back(Game.toStdString());
    // The option that names a file for this emulator. Its value goes into Result.Content for
    // either emulator, and it is empty when the option is not set.
    const QCommandLineOption& Content = RetroArch ? Options.Content : Options.Disc;
    // Zero games or two or more games with --disc or --content are refused, because the file can
    // go with only one game.
    if (Parser.isSet(Content) && Result.Games.size() != 1)
        return Named(Content) + " needs one --game: the game whose codes go with it";
    Result.Install = true;
    Result.Format = *Format;
    Result.Content = Parser.value(Content).toStdString();
    Result.Enable = Parser.isSet(Options.Enable);
    Result.RetroArchConfig = Parser.value(Options.RetroArchConfig).toStdString();
    Result.RetroArchDir = Parser.value(Options.RetroArchDir).toStdString();
    Result.DuckStationDir = Parser.value(Options.DuckStationDir).toStdString();
    return {};
}

// Why the export options cannot be used together, or empty; fills Result when they can.
std::string ReadExport(const QCommandLineParser& Parser, const TExportOptions& Options,
                       TStartOptions& Result) {
    // --install is tried first. Any install-only option that reaches the loop below was given
    // without it.
    if (Parser.isSet(Options.Install)) return ReadInstall(Parser, Options, Result);
    for (const QCommandLineOption* Option : InstallOnly(Options))
        if (Parser.isSet(*Option)) return Named(*Option) + " needs --install";
    if (Parser.isSet(Options.Check)) return ReadCheck(Parser, Options, Result);
    if (Parser.isSet(Options.Search)) return ReadSearch(Parser, Options, Result);
    const bool Asked = Parser.isSet(Options.Format);
    // Without --export, any mode option still set here has nothing to go with.
    if (!Asked && Parser.isSet(Options.Console))
        return "--console needs --export, --install, --search or --check-page";
    for (const QCommandLineOption* Option : {&Options.To, &Options.Game})
        if (!Asked && Parser.isSet(*Option))
            return Unasked(*Option);
    // No mode was asked for, so this is a window run and nothing more is filled in.
    if (!Asked) return {};
    if (std::string Why = ReadConsole(Parser, Options, "--export", Result); !Why.empty())
        return Why;
    // This refuses both a missing --to and --to=.
    if (!Parser.isSet(Options.To) || Parser.value(Options.To).isEmpty())
        return "--export needs --to and a folder";
    const std::optional<TCheatFormat> Format =
        CheatFormatNamed(Parser.value(Options.Format).toLower().toStdString());
    if (!Format)
        return "--export: " + Shown(Parser.value(Options.Format)) +
               " is no format (retroarch, duckstation or text)";
    // The message shows the format as typed, while the check itself uses the parsed format.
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
    // The file name of argv[0], used in messages and the usage line. "kelvara" is used when there
    // are no arguments at all.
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
    // Each option must live until parsing and reading are done, because the parser refers back to
    // these objects.
    const TExportOptions Exports;
    for (const QCommandLineOption* Option :
         {&Exports.Format, &Exports.Console, &Exports.To, &Exports.Game, &Exports.Install,
          &Exports.Content, &Exports.Disc, &Exports.Enable, &Exports.RetroArchConfig,
          &Exports.RetroArchDir, &Exports.DuckStationDir, &Exports.Search, &Exports.Check})
        Parser.addOption(*Option);
    // The help text for each server is built from its row. List tells the two servers apart by
    // comparing member pointers.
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

    // Parsing fails on an unknown option or on a value left missing, and the message is the
    // parser's own.
    if (!Parser.parse(Arguments)) return Refused(Program, Parser.errorText().toStdString());
    // Only the first stray argument is quoted in the message.
    if (!Parser.positionalArguments().isEmpty())
        return Refused(Program, "unexpected argument " + Shown(Parser.positionalArguments()[0]));

    TStartOptions Result;
    // Help is checked before version, so when both are given only the help is printed.
    if (Parser.isSet(Help)) {
        // The parser takes the program's name from the application object, which does not exist
        // yet; the usage line is made here instead.
        const QString Text = Parser.helpText();
        // The text up to helpText's first newline is its own usage line, which is replaced. The
        // result begins "Usage: kelvara [options]" and continues with the parser's text from that
        // newline on.
        Result.Output =
            ("Usage: " + ProgramName + " [options]" + Text.mid(Text.indexOf('\n'))).toStdString();
        return Result;
    }
    if (Parser.isSet(Version)) {
        // KELVARA_VERSION is joined to the literals around it at compile time, so it has to be a
        // string literal.
        Result.Output = "Kelvara Browser " KELVARA_VERSION "\n";
        return Result;
    }
    // An option beats the variable. A variable that is set but empty counts as unset, while an
    // option given empty, as in --list-server=, is still passed to BaseUrlRefusal.
    for (const TServerSetting& S : Servers) {
        const bool Given = Parser.isSet(S.Option);
        const QString Value = Given ? Parser.value(S.Option) : Environment.value(S.Variable);
        if (!Given && Value.isEmpty()) continue;
        const std::string From = Given ? "--" + std::string(S.Option) : S.Variable;
        if (const std::string Why = BaseUrlRefusal(Value.toStdString()); !Why.empty()) {
            Result = Refused(Program, From + ": " + Why);
            // Marks the refusal as coming from the environment, so TakeStartOptions knows the bad
            // value was not shown on the typed line.
            Result.ErrorFromEnvironment = !Given;
            return Result;
        }
        // Left empty when the server was set by neither the option nor the variable.
        Result.*S.Chosen = Value.toStdString();
        Result.*S.From = From;
    }
    Result.Offline = Parser.isSet(Offline);
    // The servers are checked first, so a bad URL is refused before any clash among the mode
    // options.
    if (const std::string Why = ReadExport(Parser, Exports, Result); !Why.empty())
        return Refused(Program, Why);
    // Reached only once no refusal, help or version has returned.
    Result.Start = true;
    return Result;
}

namespace {

// The files and folders named as the bytes they were given in: a name that is not UTF-8 would
// come out of a QString under another name. Read again from the arguments taken byte for byte
// (Latin-1), where every option stands where it stood.
void TakePathBytes(int argc, char** argv, TStartOptions& Options) {
    // Latin-1 turns each byte into one character and toLatin1 turns it back, so byte 0xE9 becomes
    // U+00E9 and then 0xE9 again, whatever the locale's encoding is.
    QStringList Bytes;
    for (int I = 0; I < argc; ++I) Bytes << QString::fromLatin1(argv[I]);
    // A second full reading. If this one refuses, its paths are empty and Options keeps the paths
    // from the locale reading.
    const TStartOptions Raw = ReadStartOptions(Bytes, QProcessEnvironment::systemEnvironment());
    for (std::string TStartOptions::*Path :
         {&TStartOptions::ExportTo, &TStartOptions::Content, &TStartOptions::RetroArchConfig,
          &TStartOptions::RetroArchDir, &TStartOptions::DuckStationDir})
        if (!(Raw.*Path).empty())
            Options.*Path = QString::fromStdString(Raw.*Path).toLatin1().toStdString();
}

}  // namespace

int TakeStartOptions(int argc, char** argv, TRefusedEvent OnRefusedByEnvironment) {
    QStringList Arguments;
    // Read in the locale's encoding, so names and messages come out as the user typed them.
    for (int I = 0; I < argc; ++I) Arguments << QString::fromLocal8Bit(argv[I]);
    TStartOptions Options = ReadStartOptions(Arguments, QProcessEnvironment::systemEnvironment());
    // Only export and install take paths that are written to or read from, so only they are read
    // again byte for byte.
    if (Options.Export || Options.Install) TakePathBytes(argc, argv, Options);
    // Output and Error are empty when there is nothing to show, and then nothing is printed.
    std::fputs(Options.Output.c_str(), stdout);
    std::fputs(Options.Error.c_str(), stderr);
    // A value typed on the command line was typed in a terminal, which shows the line.
    if (Options.ErrorFromEnvironment && OnRefusedByEnvironment)
        OnRefusedByEnvironment(argc, argv, QProcessEnvironment::systemEnvironment(), Options.Error);
    // Help, version and every refusal end the run here with their ExitStatus.
    if (!Options.Start) return Options.ExitStatus;
    // The run's settings are set up from the accepted options and the settings file's path before
    // the state below is stored.
    StartRunSettings(Options, SettingsFilePath(QProcessEnvironment::systemEnvironment()));
    Offline = Options.Offline;
    Export = Options;
    // -1 is not an exit status: it means the program goes on.
    return -1;
}

// Null unless an --export run was accepted; the same holds for each accessor below with its own
// mode.
const TStartOptions* CommandLineExport() {
    return Export.Export ? &Export : nullptr;
}

const TStartOptions* CommandLineInstall() {
    return Export.Install ? &Export : nullptr;
}

const TStartOptions* CommandLineSearch() {
    return Export.Search ? &Export : nullptr;
}

const TStartOptions* CommandLineCheck() {
    return Export.Check ? &Export : nullptr;
}

// False until TakeStartOptions accepts a run with --offline.
bool WorkOffline() {
    return Offline;
}
