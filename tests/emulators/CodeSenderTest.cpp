// The sender between the club's games and the player's emulators: which content a game goes with,
// where its codes land, and what the player is told.
#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "DuckStationFixture.h"
#include "RetroArchHome.h"
#include "app/emulators/CodeSender.h"
#include "app/emulators/RetroArchCheatWriter.h"

namespace {

using testing::HasSubstr;

const std::vector<TCode> Codes = {{"Infinite lives", {"8033B21D 0064"}},
                                  {"Moon jump", {"D033AFA1 0020", "8133B1BC 4220"}}};

// All three places point into the temporary home.
TEmulatorPlaces PlacesIn(const TRetroArchHome& Home) {
    TEmulatorPlaces Places;
    Places.Home = Home.Path("home");
    Places.XdgConfigHome = Home.Path("config");
    Places.XdgDataHome = Home.Path("data");
    return Places;
}

// RetroArch as a player has it: its defaults under $XDG_CONFIG_HOME/retroarch, no cheats folder
// yet, a playlist of a console and the cores given.
void MakeRetroArch(const TRetroArchHome& Home, const std::string& Items,
                   const std::vector<std::string>& Cores) {
    // No cheat_database_path is given, so the cheats folder is the default under config/retroarch.
    Home.Write("config/retroarch/retroarch.cfg", "menu_driver = \"ozone\"\n");
    Home.Write("config/retroarch/playlists/Nintendo - Nintendo 64.lpl",
               "{\"version\": \"1.5\", \"items\": [" + Items + "]}");
    // Each core gets a library and an .info file whose database names the console. Such cores each
    // receive a copy of the codes in their own cheats folder.
    for (const std::string& Core : Cores) {
        Home.Write("config/retroarch/cores/" + Core + "_libretro.so", "");
        Home.Write("config/retroarch/cores/" + Core + "_libretro.info",
                   "corename = \"" + Core + "\"\ndatabase = \"Nintendo - Nintendo 64\"\n");
    }
}

// Builds one playlist entry; Core fills both core_path and core_name.
std::string Item(const std::string& Path, const std::string& Label, const std::string& Core) {
    return "{\"path\": \"" + Path + "\", \"label\": \"" + Label + "\", \"core_path\": \"" + Core +
           "\", \"core_name\": \"" + Core + "\", \"db_name\": \"Nintendo - Nintendo 64.lpl\"}";
}

std::vector<std::string> Titles(const std::vector<TContent>& Contents) {
    std::vector<std::string> Out;
    for (const TContent& Content : Contents) Out.push_back(Content.Title);
    return Out;
}

TEST(CodeSender, MatchesExactTitlesAndOffersNearOnes) {
    TRetroArchHome Home;
    MakeRetroArch(Home,
                  Item("/r/Mario Kart 64 (USA).z64", "Mario Kart 64 (USA)", "DETECT") + "," +
                      Item("/r/Mario Kart 64 (Europe) (Rev 1).z64", "", "DETECT") + "," +
                      Item("/r/Super Mario 64 (USA).z64", "Super Mario 64 (USA)", "DETECT"),
                  {});
    const TCodeSender Sender(TEmulator::RetroArch, TCodeGrammar::Nintendo64, PlacesIn(Home));
    ASSERT_EQ(Sender.Refusal(), "");
    // Matching ignores case: "MARIO KART 64" finds both Mario Kart entries exactly. "Super Mario
    // 64 (USA)" is only near.
    const TContentMatches Kart = Sender.Matches("MARIO KART 64");
    // A label left empty is the file's base name.
    EXPECT_EQ(Titles(Kart.Exact), (std::vector<std::string>{"Mario Kart 64 (USA)",
                                                            "Mario Kart 64 (Europe) (Rev 1)"}));
    EXPECT_EQ(Titles(Kart.Near), std::vector<std::string>{"Super Mario 64 (USA)"});
    const TContentMatches None = Sender.Matches("Tetris");
    EXPECT_TRUE(None.Exact.empty() && None.Near.empty());
    EXPECT_EQ(Sender.NoMatch(None), "no content of this title in RetroArch's playlists");
    // With near titles present, the message appends the nearest one in parentheses.
    EXPECT_EQ(Sender.NoMatch(Kart), "no content of this title in RetroArch's playlists (nearest: "
                                    "Super Mario 64 (USA))");
}

TEST(CodeSender, RetroArchFilesGoToEachCoreAndTheSystemFolderMadeWhenMissing) {
    TRetroArchHome Home;
    MakeRetroArch(Home, Item("/r/Kart (USA).z64", "Kart (USA)", "DETECT"),
                  {"mupen64plus_next", "parallel_n64"});
    const TCodeSender Sender(TEmulator::RetroArch, TCodeGrammar::Nintendo64, PlacesIn(Home));
    ASSERT_EQ(Sender.Refusal(), "");
    EXPECT_EQ(Sender.Folder(), Home.Path("config/retroarch/cheats"));
    TSendResult Result;
    // The fourth argument true turns the codes on, which the file shows as cheat1_enable = true.
    Sender.Send("Kart", Sender.Matches("Kart").Exact, Codes, true, Result);
    const std::string Cheats = Home.Path("config/retroarch/cheats/");
    // One file per installed core, then one in the folder named after the console, three in all.
    EXPECT_EQ(Result.Written, (std::vector<std::string>{
                                  Cheats + "mupen64plus_next/Kart (USA).cht",
                                  Cheats + "parallel_n64/Kart (USA).cht",
                                  Cheats + "Nintendo - Nintendo 64/Kart (USA).cht"}));
    EXPECT_THAT(Home.Read("config/retroarch/cheats/parallel_n64/Kart (USA).cht"),
                HasSubstr("cheat1_code = \"D033AFA1 0020+8133B1BC 4220\"\ncheat1_enable = true\n"));
    // Games and Codes count what was sent, 1 game and 2 codes, not the 3 files.
    EXPECT_EQ(Result.Games, 1);
    EXPECT_EQ(Result.Codes, 2);
    EXPECT_TRUE(Result.LeftOut.empty() && Result.Notes.empty());
    EXPECT_EQ(SendSummary(Result, TEmulator::RetroArch),
              "Sent 2 codes of 1 game to RetroArch: 3 files written");

    // A file the player names that no playlist holds: every installed core may run it.
    TSendResult Named;
    // The .cht takes the content file's base name, "My Kart", without its extension.
    Sender.Send("Kart", {Sender.Named("/elsewhere/My Kart.v64")}, Codes, false, Named);
    EXPECT_EQ(Named.Written.size(), 3u);
    EXPECT_TRUE(Home.Exists("config/retroarch/cheats/mupen64plus_next/My Kart.cht"));
}

TEST(CodeSender, WithoutACoreTheCopyForLoadCheatFileIsWrittenAndThePlayerTold) {
    TRetroArchHome Home;
    MakeRetroArch(Home, Item("/r/Kart.z64", "Kart", "DETECT"), {});
    const TCodeSender Sender(TEmulator::RetroArch, TCodeGrammar::Nintendo64, PlacesIn(Home));
    TSendResult Result;
    // With no core installed only the console folder's copy is written, and a note says why.
    Sender.Send("Kart", Sender.Matches("Kart").Exact, Codes, false, Result);
    EXPECT_EQ(Result.Written, std::vector<std::string>{
                                  Home.Path("config/retroarch/cheats/Nintendo - Nintendo 64/Kart.cht")});
    ASSERT_EQ(Result.Notes.size(), 1u);
    EXPECT_THAT(Result.Notes[0], HasSubstr("Kart: no core of this console is installed"));
    EXPECT_EQ(Result.Games, 1);
}

TEST(CodeSender, WhatIsLeftOutIsCountedAndSaid) {
    // Two codes; the second has two lines, which the RetroArch file joins with "+".
    TRetroArchHome Home;
    MakeRetroArch(Home, Item("/r/Kart.z64", "Kart", "DETECT"), {"mupen64plus_next"});
    const TCodeSender Sender(TEmulator::RetroArch, TCodeGrammar::Nintendo64, PlacesIn(Home));
    TSendResult Result;
    // An empty code list leaves the game out with "no codes on its page".
    Sender.Send("Kart", Sender.Matches("Kart").Exact, {}, false, Result);
    Sender.Send("Kart", Sender.Matches("Kart").Exact, Codes, false, Result);
    // The same codes sent again find both files holding them already: they count as Unchanged, not
    // Written.
    Sender.Send("Kart", Sender.Matches("Kart").Exact, Codes, false, Result);
    // No contents given: the game is left out with the NoMatch text.
    Sender.Send("Racer", {}, Codes, false, Result);
    EXPECT_EQ(Result.LeftOut, (std::vector<std::string>{
                                  "Kart: no codes on its page",
                                  "Racer: no content of this title in RetroArch's playlists"}));
    EXPECT_EQ(Result.Unchanged.size(), 2u);
    EXPECT_EQ(Result.Failures, 0);
    // Traced: the two sends with codes give 2 + 2 = 4 codes over 2 games. The first wrote the core
    // file and the console file, the second found both unchanged, and the empty send and Racer are
    // the 2 games left out.
    EXPECT_EQ(SendSummary(Result, TEmulator::RetroArch),
              "Sent 4 codes of 2 games to RetroArch: 2 files written, 2 already held them; "
              "2 games left out");

    TSendResult Nothing;
    EXPECT_EQ(SendSummary(Nothing, TEmulator::DuckStation), "Sent no codes to DuckStation");
}

TEST(CodeSender, AnEmulatorThatCannotTakeFilesIsRefusedAndEveryGameLeftOut) {
    TRetroArchHome Home;
    const TEmulatorPlaces Places = PlacesIn(Home);
    const TCodeSender Retro(TEmulator::RetroArch, TCodeGrammar::GameBoy, Places);
    // Without retroarch.cfg the sender refuses.
    EXPECT_THAT(Retro.Refusal(), HasSubstr("RetroArch's configuration was not found"));
    TSendResult Result;
    // A refused sender still counts the game, as one failure and one game left out.
    Retro.Send("Kart", {Retro.Named("/r/Kart.gb")}, Codes, false, Result);
    EXPECT_EQ(Result.Failures, 1);
    EXPECT_EQ(Result.GamesLeftOut, 1);
    EXPECT_TRUE(Result.Written.empty());

    // DuckStation is found by its settings.ini, but a grammar other than PlayStation is refused.
    Home.Write("data/duckstation/settings.ini", "");
    EXPECT_EQ(TCodeSender(TEmulator::DuckStation, TCodeGrammar::Nintendo64, Places).Refusal(),
              "DuckStation runs only Sony Playstation games");
    EXPECT_EQ(TCodeSender(TEmulator::DuckStation, TCodeGrammar::PlayStation, Places).Refusal(), "");

    // The cheats folder named lies in a folder that is not there: nothing is made.
    Home.Write("config/retroarch/retroarch.cfg", "cheat_database_path = \"" + Home.Path("gone/cheats") + "\"\n");
    // The refusal names the missing parent folder with the system's reason; the sender does not
    // make it.
    EXPECT_THAT(TCodeSender(TEmulator::RetroArch, TCodeGrammar::GameBoy, Places).Refusal(),
                HasSubstr("cannot be made: " + Home.Path("gone") + ": No such file or directory"));
}

TEST(CodeSender, DuckStationGoesByTheDiscsSerialAndCountsACueSheetOnce) {
    TRetroArchHome Home;
    Home.MakeFolder("files");
    // The boot line names SLUS_005.94, which comes back as the serial SLUS-00594: the underscore
    // becomes a dash and the dot goes.
    WriteTestFile(Home.Path("files/SYSTEM.CNF"), "BOOT = cdrom:\\SLUS_005.94;1\r\n");
    Home.MakeFolder("games");
    ASSERT_TRUE(MakeIso(Home.Path("files"), Home.Path("games/Kart.iso")));
    // A raw image is made from the ISO's contents under the name the cue sheet refers to.
    WriteRawImage(Home.Path("games/Kart.iso"), Home.Path("games/Racer (USA).bin"), 2);
    // The cue sheet names the .bin; Matches lists only the cue, so the disc counts once.
    Home.Write("games/Racer (USA).cue",
               "FILE \"Racer (USA).bin\" BINARY\n TRACK 01 MODE2/2352\n  INDEX 01 00:00:00\n");
    Home.Write("games/Racer (USA) (Disc 2).chd", "not read");
    Home.Write("data/duckstation/settings.ini", "[GameList]\nRecursivePaths = " + Home.Path("games") + "\n");
    const TCodeSender Sender(TEmulator::DuckStation, TCodeGrammar::PlayStation, PlacesIn(Home));
    ASSERT_EQ(Sender.Refusal(), "");

    const TContentMatches Racer = Sender.Matches("Racer");
    // The .chd and the .cue are each a content; the .bin behind the cue is not listed.
    EXPECT_EQ(Titles(Racer.Exact), (std::vector<std::string>{"Racer (USA) (Disc 2)", "Racer (USA)"}));
    TSendResult Result;
    Sender.Send("Racer", Racer.Exact, Codes, false, Result);
    EXPECT_EQ(Result.Written, std::vector<std::string>{Home.Path("data/duckstation/cheats/SLUS-00594.cht")});
    // The .chd fails with a reason, yet the game is not left out, since the other disc was
    // written.
    ASSERT_EQ(Result.LeftOut.size(), 1u);
    EXPECT_THAT(Result.LeftOut[0], HasSubstr("Racer: Cannot read the serial of " +
                                             Home.Path("games/Racer (USA) (Disc 2).chd") +
                                             ": a chd image cannot be read here; convert it"));
    EXPECT_EQ(Result.Games, 1);
    EXPECT_EQ(Result.Failures, 1);
    EXPECT_EQ(Result.GamesLeftOut, 0);
    // Again: the file holds the codes already and says so.
    TSendResult Again;
    // Racer.Exact[1] is the cue sheet; its codes are in the file already, so the file is reported
    // as unchanged.
    Sender.Send("Racer", {Racer.Exact[1]}, Codes, false, Again);
    EXPECT_TRUE(Again.Written.empty());
    EXPECT_EQ(Again.Unchanged, std::vector<std::string>{Home.Path("data/duckstation/cheats/SLUS-00594.cht")});

    // A FIFO named as an image is refused at once, never waited on.
    ASSERT_EQ(::mkfifo(Home.Path("games/Stalled.iso").c_str(), 0600), 0);
    TSendResult Fifo;
    // The FIFO counts as one failure.
    Sender.Send("Stalled", {Sender.Named(Home.Path("games/Stalled.iso"))}, Codes, false, Fifo);
    EXPECT_EQ(Fifo.Failures, 1);
}

// A data folder moved to another disk and linked back is the player's folder all the same.
TEST(CodeSender, DuckStationsFoldersMayBeLinks) {
    TRetroArchHome Home;
    Home.MakeFolder("files");
    WriteTestFile(Home.Path("files/SYSTEM.CNF"), "BOOT = cdrom:\\SCUS_944.55;1\r\n");
    ASSERT_TRUE(MakeIso(Home.Path("files"), Home.Path("Kart.iso")));
    Home.MakeFolder("elsewhere/cheats");
    Home.MakeFolder("data");
    // data/duckstation is a link to another folder; the cheats file must land through it.
    ASSERT_EQ(::symlink(Home.Path("elsewhere").c_str(), Home.Path("data/duckstation").c_str()), 0);
    Home.MakeFolder("real-settings");
    // gamesettings is itself a link, followed in the same way.
    ASSERT_EQ(::symlink(Home.Path("real-settings").c_str(), Home.Path("elsewhere/gamesettings").c_str()), 0);
    const TCodeSender Sender(TEmulator::DuckStation, TCodeGrammar::PlayStation, PlacesIn(Home));
    ASSERT_EQ(Sender.Refusal(), "");
    TSendResult Result;
    // With the codes turned on, an .ini named by the serial lands in gamesettings beside the .cht.
    Sender.Send("Kart", {Sender.Named(Home.Path("Kart.iso"))}, Codes, true, Result);
    EXPECT_TRUE(Result.LeftOut.empty()) << Result.LeftOut[0];
    EXPECT_TRUE(Home.Exists("elsewhere/cheats/SCUS-94455.cht"));
    EXPECT_TRUE(Home.Exists("real-settings/SCUS-94455.ini"));
}

TEST(RetroArchCheatWriter, TurningOnTouchesOurCodesAlone) {
    // The second existing cheat holds our first code in lower-case hex, so the match ignores case.
    const std::string Theirs =
        "cheats = 2\n\ncheat0_desc = \"Mine\"\ncheat0_code = \"81000000 0001\"\ncheat0_enable = false\n\n"
        "cheat1_desc = \"Theirs of ours\"\ncheat1_code = \"8033b21d 0064\"\ncheat1_enable = \"false\"\n";
    size_t Changed = 0;
    const std::string Merged = MergeRetroArchCheats(Theirs, Codes, Changed, true);
    // Turning on the existing lower-case entry and adding "Moon jump" make the 2 changes.
    EXPECT_EQ(Changed, 2u) << "one turned on, one added";
    // The player's own cheat, not one of ours, keeps its off state.
    EXPECT_THAT(Merged, HasSubstr("cheat0_enable = false\n"));
    // The quoted form the file used for this entry is kept when it is turned on.
    EXPECT_THAT(Merged, HasSubstr("cheat1_enable = \"true\"\n"));
    EXPECT_THAT(Merged, HasSubstr("cheat2_desc = \"Moon jump\"\n"));
    EXPECT_THAT(Merged, HasSubstr("cheat2_enable = true\n"));
    // Merging the result again changes nothing.
    MergeRetroArchCheats(Merged, Codes, Changed, true);
    EXPECT_EQ(Changed, 0u);
}

}  // namespace
