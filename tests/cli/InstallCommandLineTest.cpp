// kelvara --install run as a process without a display against the bundled club site, into
// emulator homes the tests make: the files land where each emulator looks, with the page's codes.
#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/emulators/RetroArchFile.h"
#include "cli/ServedProgram.h"
#include "codes/CheatFormats.h"
#include "codes/CheatParts.h"
#include "codes/PageCodes.h"
#include "emulators/DuckStationFixture.h"

namespace {

using testing::HasSubstr;

// The expected codes are read from the bundled page under sample-site/club with the grammar the
// test names, so a change to a page's codes changes what the test expects along with it.
std::vector<TCode> SiteCodes(const std::string& Page, TCodeGrammar Grammar) {
    return ReadPageCodes(ReadTestFile(KV_SOURCE_DIR "/sample-site/club/" + Page), Grammar);
}

// The codes of a RetroArch cheat file as the cores receive them: name and "+"-joined lines.
std::vector<std::pair<std::string, std::string>> RetroArchCodes(const std::string& File) {
    // Only the desc and code keys are read back, so a file's enable values are never compared.
    const std::vector<TConfigLine> Lines = ParseConfig(ReadTestFile(File));
    const TConfigLine* Count = FindConfigKey(Lines, "cheats");
    std::vector<std::pair<std::string, std::string>> Codes;
    // With no "cheats" key the loop runs zero times and the result is empty, which then fails
    // against a non-empty expectation; a count that is not a number makes std::stoi throw.
    for (int K = 0; Count && K < std::stoi(Count->Value); ++K) {
        const std::string Key = "cheat" + std::to_string(K) + "_";
        const TConfigLine* Desc = FindConfigKey(Lines, Key + "desc");
        const TConfigLine* Code = FindConfigKey(Lines, Key + "code");
        Codes.emplace_back(Desc ? Desc->Value : "<none>", Code ? Code->Value : "<none>");
    }
    return Codes;
}

// Builds what RetroArchCodes should read back: the codes as CodesForCores gives them, with each
// code's lines joined by "+", so {"80000000 0001", "80000002 0002"} becomes "80000000
// 0001+80000002 0002".
std::vector<std::pair<std::string, std::string>> Expected(const std::vector<TCode>& Codes) {
    std::vector<std::pair<std::string, std::string>> Out;
    for (const TCode& Code : CodesForCores(Codes)) {
        std::string Lines;
        // The "+" goes only between lines: while Lines is still empty the prefix is "", so one
        // line gives no "+" at all.
        for (const std::string& Line : Code.Lines) Lines += (Lines.empty() ? "" : "+") + Line;
        Out.emplace_back(Code.Name, Lines);
    }
    return Out;
}

// Each test gets its own Home for HOME and XDG_DATA_HOME, beside the Cache folder that Run already
// gives as XDG_CONFIG_HOME and XDG_CACHE_HOME.
class InstallCommandLine : public TServedProgram {
protected:
    void SetUp() override {
        // The base SetUp runs first, since it asserts that the served site is up.
        TServedProgram::SetUp();
        // Run inserts Extra's variables after its own XDG ones, so a name set here would win over
        // those.
        Extra.insert("HOME", Home.path());
        Extra.insert("XDG_DATA_HOME", Home.path() + "/data");
    }
    // Run passes Cache as XDG_CONFIG_HOME, so "retroarch/..." here is the folder the program sees
    // under $XDG_CONFIG_HOME; this holds only while CacheFolder is left empty, as it is in every
    // test here.
    std::string At(const std::string& Relative) const {
        return Cache.path().toStdString() + "/" + Relative;
    }
    void Write(const std::string& Relative, const std::string& Bytes) const {
        // The parent folders are made first, so nested paths such as retroarch/cores/... can be
        // written in one call.
        QDir().mkpath(QFileInfo(QString::fromStdString(At(Relative))).path());
        WriteTestFile(At(Relative), Bytes);
    }
    // RetroArch's folders under $XDG_CONFIG_HOME/retroarch, RetroArch's defaults: a playlist of
    // the Nintendo 64 with a DETECT entry of one game and a near title of another, and two cores
    // of the console installed.
    void MakeRetroArch() const {
        // The config file has to exist, since a test below expects a missing config to be refused;
        // its one setting is incidental.
        Write("retroarch/retroarch.cfg", "video_driver = \"gl\"\n");
        // The first label matches "canyon badger rescue" only loosely (lower case, no "(USA)");
        // the second is a near miss of "Glacier Badger Brawl", which feeds the "nearest" list.
        // Both entries have core "DETECT" and an empty crc32.
        Write("retroarch/playlists/Nintendo - Nintendo 64.lpl",
              R"json({"version": "1.5", "items": [
  {"path": "/roms/Canyon Badger Rescue (USA).z64", "label": "Canyon Badger Rescue (USA)",
   "core_path": "DETECT", "core_name": "DETECT", "crc32": "", "db_name": "Nintendo - Nintendo 64.lpl"},
  {"path": "/roms/Glacer Badger Braw.z64", "label": "Glacer Badger Braw",
   "core_path": "DETECT", "core_name": "DETECT", "crc32": "", "db_name": "Nintendo - Nintendo 64.lpl"}
]})json");
        // Each core is an empty .so with a .info whose database line matches the playlist's
        // db_name; the first test expects a cheat folder named after each corename.
        for (const auto& [Library, Name] :
             {std::pair{"mupen64plus_next_libretro", "Mupen64Plus-Next"},
              std::pair{"parallel_n64_libretro", "ParaLLEl N64"}}) {
            Write("retroarch/cores/" + std::string(Library) + ".so", "");
            Write("retroarch/cores/" + std::string(Library) + ".info",
                  "corename = \"" + std::string(Name) +
                      "\"\nsystemname = \"Nintendo 64\"\ndatabase = \"Nintendo - Nintendo 64\"\n");
        }
    }
    // A Playstation disc holding SYSTEM.CNF that boots Serial, as an .iso at Image.
    bool MakeDisc(const std::string& Image, const std::string& Boot) const {
        QTemporaryDir Files;
        // The boot line has the form "cdrom:\SLUS_005.94;1", and the tests expect that boot name
        // to come out as the serial SLUS-00594 in file names.
        WriteTestFile(Files.path().toStdString() + "/SYSTEM.CNF",
                      "BOOT = cdrom:\\" + Boot + ";1\r\nTCB = 4\r\nEVENT = 10\r\n");
        // Makes the image's folder first, since a caller's path can run through ".." into a folder
        // that does not exist yet.
        QDir().mkpath(QFileInfo(QString::fromStdString(Image)).path());
        return MakeIso(Files.path().toStdString(), Image);
    }

    // Removed with the fixture, so each test starts with an empty home.
    QTemporaryDir Home;
};

TEST_F(InstallCommandLine, RetroArchGetsAFileForEachCoreAndTheSystemFolderAndNamesWhatIsLeftOut) {
    MakeRetroArch();
    // One game is named in lower case without "(USA)"; the other has no exact title in the
    // playlist, only the near one.
    const TRun Sent = Run({"--console", "n64", "--install", "retroarch", "--game",
                           "canyon badger rescue", "--game", "Glacier Badger Brawl"});
    // The status is 1 whenever a named game is left out, even though the other game's files were
    // written.
    EXPECT_EQ(Sent.Status, 1) << "a game named was left out";
    const std::string Cheats = At("retroarch/cheats/");
    // Three files: one per installed core's corename and one under the playlist's database name.
    const std::vector<std::string> Files = {
        Cheats + "Mupen64Plus-Next/Canyon Badger Rescue (USA).cht",
        Cheats + "ParaLLEl N64/Canyon Badger Rescue (USA).cht",
        Cheats + "Nintendo - Nintendo 64/Canyon Badger Rescue (USA).cht"};
    const auto Codes = Expected(SiteCodes("n64/canyonbadgerrescue.htm", TCodeGrammar::Nintendo64));
    // Guards against an empty page, whose zero codes would match any empty file read back.
    ASSERT_FALSE(Codes.empty());
    for (const std::string& File : Files) {
        EXPECT_THAT(Sent.Out, HasSubstr("Written: " + File + "\n"));
        EXPECT_EQ(RetroArchCodes(File), Codes) << File;
    }
    EXPECT_THAT(Sent.Out, HasSubstr("Left out: Glacier Badger Brawl: no content of this title in "
                                    "RetroArch's playlists (nearest: Glacer Badger Braw, Canyon Badger Rescue (USA))\n"));
    // The number of codes is counted after CodesForCores, so a code split into parts counts once
    // per part.
    EXPECT_THAT(Sent.Out, HasSubstr("Sent " + std::to_string(Codes.size()) +
                                    " codes of 1 game to RetroArch: 3 files written; 1 game left out\n"));
    // A near title gets no file, even under the database folder.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Cheats + "Nintendo - Nintendo 64/Glacer Badger Braw.cht")))
        << "a near title is the player's to confirm, in the window";
}

TEST_F(InstallCommandLine, APlayersOwnFileKeepsItsCodesAndABackupAndASecondRunAddsNothing) {
    MakeRetroArch();
    // A player's file with one code of their own, already in the RetroArch layout.
    const std::string Own = "cheats = 1\n\ncheat0_desc = \"Mine\"\ncheat0_code = \"81000000 0001\"\n"
                            "cheat0_enable = \"true\"\n";
    Write("retroarch/cheats/Mupen64Plus-Next/Canyon Badger Rescue (USA).cht", Own);
    const std::vector<QStringList> Runs = {
        {"--console", "n64", "--install", "retroarch", "--game", "Canyon Badger Rescue"},
        {"--console", "n64", "--install", "retroarch", "--game", "Canyon Badger Rescue"}};
    const TRun First = Run(Runs[0]);
    EXPECT_EQ(First.Status, 0) << First.Out << First.Err;
    const std::string File = At("retroarch/cheats/Mupen64Plus-Next/Canyon Badger Rescue (USA).cht");
    // The backup holds the player's file byte for byte, as it was before the first run.
    EXPECT_EQ(ReadTestFile(File + ".bak"), Own);
    auto Codes = Expected(SiteCodes("n64/canyonbadgerrescue.htm", TCodeGrammar::Nintendo64));
    // The player's code comes first, ahead of the site's codes; only desc and code are compared,
    // so its "true" enable is not checked.
    Codes.insert(Codes.begin(), {"Mine", "81000000 0001"});
    EXPECT_EQ(RetroArchCodes(File), Codes);

    const TRun Second = Run(Runs[1]);
    EXPECT_EQ(Second.Status, 0) << Second.Out << Second.Err;
    // A second identical run finds the codes already there, reports the file as already holding
    // them and writes nothing, so no code is added twice.
    EXPECT_THAT(Second.Out, HasSubstr("Already held these codes: " + File + "\n"));
    EXPECT_THAT(Second.Out, Not(HasSubstr("Written: ")));
    EXPECT_EQ(RetroArchCodes(File), Codes);
}

TEST_F(InstallCommandLine, DuckStationGetsTheSerialsFileAndTurnsTheCodesOnKeepingTheSettings) {
    // This is the duckstation folder under the XDG_DATA_HOME that SetUp points into Home.
    const std::string Data = Home.path().toStdString() + "/data/duckstation";
    // The disc lies outside the data folder and is found only through GameList Paths in
    // settings.ini; its boot name SLUS_005.94 gives the serial SLUS-00594.
    ASSERT_TRUE(MakeDisc(Data + "/../games/Feral Cipher Frontier (USA).iso", "SLUS_005.94"));
    WriteTestFile(Data + "/settings.ini", "[Main]\nTheme = dark\n\n[GameList]\nPaths = " + Data +
                                              "/../games\n");
    QDir().mkpath(QString::fromStdString(Data + "/gamesettings"));
    // CRLF endings, a comment line and an existing [Cheats] section with its own Enable line: all
    // of them must survive the edit.
    const std::string Settings = "; tuned by hand\r\n[Display]\r\nAspectRatio = 4:3\r\n\r\n"
                                 "[Cheats]\r\n# keep me\r\nEnable = Mine\r\n\r\n[Hacks]\r\nDMA = 1\r\n";
    WriteTestFile(Data + "/gamesettings/SLUS-00594.ini", Settings);

    // --enable asks for the per-game settings to turn the codes on, beside writing the cheats
    // file.
    const TRun Sent = Run({"--console", "psx", "--install", "duckstation", "--game",
                           "Feral Cipher Frontier", "--enable"});
    EXPECT_EQ(Sent.Status, 0) << Sent.Out << Sent.Err;
    const std::vector<TCode> Codes = SiteCodes("psx/feralcipherfrontier.htm", TCodeGrammar::PlayStation);
    ASSERT_FALSE(Codes.empty());
    // The cheats file must equal, byte for byte, what CheatFile writes for these codes.
    EXPECT_EQ(ReadTestFile(Data + "/cheats/SLUS-00594.cht"), CheatFile(Codes, TCheatFormat::DuckStation));
    EXPECT_THAT(Sent.Out, HasSubstr("Written: " + Data + "/cheats/SLUS-00594.cht\n"));
    EXPECT_THAT(Sent.Out, HasSubstr("Written: " + Data + "/gamesettings/SLUS-00594.ini\n"));

    // Every line of the file as it was is still there, in its order, byte for byte; the section
    // gains the switch and a line per code.
    const std::string After = ReadTestFile(Data + "/gamesettings/SLUS-00594.ini");
    // Each line of Settings, with its "\r\n", is searched for in After from just past the previous
    // match. The lines must therefore appear in the same order, though new lines may come between
    // them. Settings ends in '\n', so find never fails and End never wraps to 0.
    size_t From = 0;
    for (size_t Start = 0; Start < Settings.size();) {
        const size_t End = Settings.find('\n', Start) + 1;
        const std::string Line = Settings.substr(Start, End - Start);
        From = After.find(Line, From);
        ASSERT_NE(From, std::string::npos) << "lost: " << Line << "\nin:\n" << After;
        From += Line.size();
        Start = End;
    }
    // The added lines are checked only as substrings, so neither their place in the file nor their
    // line endings are fixed.
    EXPECT_THAT(After, HasSubstr("EnableCheats = true"));
    for (const TCode& Code : Codes) EXPECT_THAT(After, HasSubstr("Enable = " + Code.Name));
}

TEST_F(InstallCommandLine, ADiscNamedIsReadFromItsCueSheetWhereverItLies) {
    const std::string Data = Home.path().toStdString() + "/data/duckstation";
    QDir().mkpath(QString::fromStdString(Data));
    // The image is made in Cache, outside any DuckStation game list.
    const std::string Iso = Cache.path().toStdString() + "/disc.iso";
    ASSERT_TRUE(MakeDisc(Iso, "SCES_123.45"));
    const std::string Bin = Cache.path().toStdString() + "/Some Other Name (Track 1).bin";
    WriteRawImage(Iso, Bin, 2);
    // Neither the cue nor the bin name holds the title or the serial, so SCES-12345 can come only
    // from reading the disc through the cue sheet.
    WriteTestFile(Cache.path().toStdString() + "/Some Other Name.cue",
                  "FILE \"Some Other Name (Track 1).bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n"
                  "    INDEX 01 00:00:00\r\n");
    const TRun Sent = Run({"--console", "psx", "--install", "duckstation", "--game",
                           "Feral Cipher Frontier", "--disc",
                           Cache.path() + "/Some Other Name.cue"});
    EXPECT_EQ(Sent.Status, 0) << Sent.Out << Sent.Err;
    EXPECT_EQ(ReadTestFile(Data + "/cheats/SCES-12345.cht"),
              CheatFile(SiteCodes("psx/feralcipherfrontier.htm", TCodeGrammar::PlayStation),
                        TCheatFormat::DuckStation));
    // Without --enable no gamesettings folder is made at all.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Data + "/gamesettings")))
        << "nothing is turned on unless asked";
}

TEST_F(InstallCommandLine, AnEmulatorThatCannotBeFoundIsNamedBeforeAnythingIsFetched) {
    const TRun Duck = Run({"--console", "psx", "--install", "duckstation"}, "http://127.0.0.1:9/",
                          "http://127.0.0.1:9/");
    EXPECT_EQ(Duck.Status, 1);
    EXPECT_THAT(Duck.Err, HasSubstr("kelvara: Cannot send codes to DuckStation: DuckStation's data "
                                    "folder was not found (looked at " +
                                    Home.path().toStdString() + "/data/duckstation"));
    EXPECT_THAT(Duck.Err, Not(HasSubstr("127.0.0.1")));
    // The named config does not exist; the error gives its path followed by ": " and a reason, and
    // nothing is printed on standard output.
    const TRun Retro = Run({"--console", "gb", "--install", "retroarch", "--retroarch-config",
                            Cache.path() + "/nowhere.cfg"});
    EXPECT_EQ(Retro.Status, 1);
    EXPECT_THAT(Retro.Err, HasSubstr("Cannot send codes to RetroArch: " +
                                     Cache.path().toStdString() + "/nowhere.cfg: "));
    EXPECT_EQ(Retro.Out, "");
}

TEST_F(InstallCommandLine, OptionsThatDoNotGoTogetherAreRefused) {
    // Each case pairs arguments with the exact one-line error expected on standard error.
    const std::vector<std::pair<QStringList, std::string>> Cases = {
        {{"--console", "n64", "--install", "dolphin"}, "--install: \"dolphin\" is no emulator (retroarch or duckstation)"},
        {{"--console", "n64", "--install", "duckstation"}, "--install duckstation runs no games of the Nintendo 64"},
        {{"--console", "gb", "--install", "retroarch", "--disc", "a.cue", "--game", "X"}, "--disc needs --install duckstation"},
        {{"--console", "psx", "--install", "duckstation", "--retroarch-config", "r.cfg"}, "--retroarch-config needs --install retroarch"},
        {{"--console", "gb", "--install", "retroarch", "--content", "a.gb"}, "--content needs one --game: the game whose codes go with it"},
        {{"--console", "gb", "--install", "retroarch", "--to", "/tmp"}, "--to needs --export"},
        {{"--console", "gb", "--install", "retroarch", "--search", "x"}, "--install and --search cannot be used together"},
        {{"--console", "gb", "--export", "text", "--to", "/tmp", "--enable"}, "--enable needs --install"},
        {{"--install", "retroarch"}, "--install needs --console (gb, n64, psx or sat)"},
    };
    for (const auto& [Arguments, Why] : Cases) {
        const TRun Refused = Run(Arguments);
        // Refused options exit with status 2, apart from the status 1 that the earlier tests get
        // for failed sends.
        EXPECT_EQ(Refused.Status, 2) << Arguments.join(' ').toStdString();
        EXPECT_EQ(Refused.Err, "kelvara: " + Why + "\n") << Arguments.join(' ').toStdString();
    }
}

}  // namespace
