/*
 * Checks InstalledCores, which reads a folder of .info files and keeps the cores of one console
 * whose library is in the cores folder. It also checks RetroArchTargets, which lists the cheat
 * files RetroArch may look for: a core's folder or the database's, followed by the content's base
 * name and .cht. ContentBaseName, the name those files carry, is checked on its own.
 */
#include <gtest/gtest.h>

#include "RetroArchHome.h"
#include "app/emulators/RetroArchTargets.h"

namespace {

// Two installed cores for the Nintendo 64, one whose library is gone, one for the GameBoy.
void InstallCores(const TRetroArchHome& Home) {
    // Mupen64Plus-Next and ParaLLEl N64 have libraries, Mupen64Plus has only its .info, and
    // Gambatte names two databases joined by '|'.
    Home.Write("info/mupen64plus_next_libretro.info",
               "display_name = \"Nintendo - Nintendo 64 (Mupen64Plus-Next)\"\n"
               "corename = \"Mupen64Plus-Next\"\nsystemname = \"Nintendo 64\"\n"
               "database = \"Nintendo - Nintendo 64\"\n");
    Home.Write("cores/mupen64plus_next_libretro.so", "");
    Home.Write("info/parallel_n64_libretro.info",
               "# no database line\ncorename = \"ParaLLEl N64\"\nsystemname = \"Nintendo 64\"\n");
    Home.Write("cores/parallel_n64_libretro.so", "");
    Home.Write("info/mupen64plus_libretro.info",
               "corename = \"Mupen64Plus\"\ndatabase = \"Nintendo - Nintendo 64\"\n");
    Home.Write("info/gambatte_libretro.info",
               "corename = \"Gambatte\"\nsystemname = \"Game Boy/Game Boy Color\"\n"
               "database = \"Nintendo - Game Boy|Nintendo - Game Boy Color\"\n");
    Home.Write("cores/gambatte_libretro.so", "");
}

TEST(RetroArchTargets, InstalledCoresOfAConsole) {
    TRetroArchHome Home;
    InstallCores(Home);
    const TInstalledCores N64 = InstalledCores(Home.Path("info"), Home.Path("cores"), TCodeGrammar::Nintendo64);
    ASSERT_EQ(N64.Error, "");
    // Mupen64Plus is left out because its library is missing, while ParaLLEl N64 counts without a
    // database line; Library is the file name without .so.
    ASSERT_EQ(N64.Cores.size(), 2u);
    EXPECT_EQ(N64.Cores[0].CoreName, "Mupen64Plus-Next");
    EXPECT_EQ(N64.Cores[0].Library, "mupen64plus_next_libretro");
    EXPECT_EQ(N64.Cores[1].CoreName, "ParaLLEl N64");
    const TInstalledCores Gb = InstalledCores(Home.Path("info"), Home.Path("cores"), TCodeGrammar::GameBoy);
    ASSERT_EQ(Gb.Cores.size(), 1u);
    EXPECT_EQ(Gb.Cores[0].CoreName, "Gambatte");
    EXPECT_TRUE(InstalledCores(Home.Path("info"), Home.Path("cores"), TCodeGrammar::Saturn).Cores.empty());
    // A missing info folder is an error, not an empty list.
    EXPECT_NE(InstalledCores(Home.Path("none"), Home.Path("cores"), TCodeGrammar::Saturn).Error, "");
}

TEST(RetroArchTargets, TheCoreTheEntryNamesOrEachInstalledOne) {
    TRetroArchHome Home;
    InstallCores(Home);
    const std::vector<TRetroArchCore> Cores =
        InstalledCores(Home.Path("info"), Home.Path("cores"), TCodeGrammar::Nintendo64).Cores;

    // The core named: its folder is the .info's corename, not the playlist's display name.
    TPlaylistEntry Named{"/roms/n64/Super Mario 64 (USA).z64", "Super Mario 64",
                         "/usr/lib/libretro/mupen64plus_next_libretro.so",
                         "Nintendo - Nintendo 64 (Mupen64Plus-Next)", "Nintendo - Nintendo 64.lpl"};
    // The entry's library has a .info, so its corename names the folder. The file name comes from
    // the path, "Super Mario 64 (USA)", not from the label "Super Mario 64".
    EXPECT_EQ(RetroArchTargets(Named, TCodeGrammar::Nintendo64, Cores, Home.Path("info")),
              (std::vector<std::string>{"Mupen64Plus-Next/Super Mario 64 (USA).cht",
                                        "Nintendo - Nintendo 64/Super Mario 64 (USA).cht"}));

    // A core without a .info: the playlist's core name.
    Named.CorePath = "/cores/unknown_libretro.so";
    Named.CoreName = "Unknown";
    EXPECT_EQ(RetroArchTargets(Named, TCodeGrammar::Nintendo64, Cores, Home.Path("info"))[0],
              "Unknown/Super Mario 64 (USA).cht");
    // RetroArch writes the core's display name there: the core is the part in brackets.
    Named.CoreName = "Nintendo - Nintendo 64 (Unknown Core)";
    EXPECT_EQ(RetroArchTargets(Named, TCodeGrammar::Nintendo64, Cores, Home.Path("info"))[0],
              "Unknown Core/Super Mario 64 (USA).cht");

    // With DETECT there is one target per installed core, in InstalledCores' order, then the
    // database folder. That folder comes from the console here, since db_name is empty, and the
    // name keeps its "(USA) (Rev 1)" tags.
    const TPlaylistEntry Detect{"/roms/n64/Wave Race 64 (USA) (Rev 1).n64", "Wave Race 64", "DETECT",
                                "DETECT", ""};
    EXPECT_EQ(RetroArchTargets(Detect, TCodeGrammar::Nintendo64, Cores, Home.Path("info")),
              (std::vector<std::string>{"Mupen64Plus-Next/Wave Race 64 (USA) (Rev 1).cht",
                                        "ParaLLEl N64/Wave Race 64 (USA) (Rev 1).cht",
                                        "Nintendo - Nintendo 64/Wave Race 64 (USA) (Rev 1).cht"}));
}

// The base name is the last path part, split on '/' or '\', without its last extension: "Game
// v1.1.gb" gives "Game v1.1". Before a '#', a .zip or .7z of any case names the archive, whose
// stem is the base name.
TEST(RetroArchTargets, ContentBaseNames) {
    EXPECT_EQ(ContentBaseName("/roms/n64/Super Mario 64 (USA).z64"), "Super Mario 64 (USA)");
    EXPECT_EQ(ContentBaseName("/roms/Game v1.1.gb"), "Game v1.1");
    EXPECT_EQ(ContentBaseName("/roms/gb/pack.zip#Tetris (World).gb"), "pack");
    EXPECT_EQ(ContentBaseName("/roms/gb/Pack.7Z#Tetris (World).gb"), "Pack");
    // A "#" of the file's own name is no archive's.
    EXPECT_EQ(ContentBaseName("/roms/n64/Worms #1 (USA).z64"), "Worms #1 (USA)");
    EXPECT_EQ(ContentBaseName("C:\\roms\\Crash.cue"), "Crash");
    EXPECT_EQ(ContentBaseName("/roms/noextension"), "noextension");
}

}  // namespace
