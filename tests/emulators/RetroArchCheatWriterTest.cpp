#include <gtest/gtest.h>
#include <unistd.h>

#include "RetroArchHome.h"
#include "app/emulators/RetroArchCheatWriter.h"

namespace {

const std::vector<TCode> KOurs{{"Infinite Lives", {"8033B21E 0004"}},
                               {"Have 120 Stars", {"8020770A 0078", "D033AFA1 0020"}}};

// The player's own file: one code we also have (written in lower case), one of theirs, a key
// RetroArch's cheat manager writes, and a cheat past the count that RetroArch never reads.
const char* const KTheirs =
    "cheats = 2\n"
    "\n"
    "cheat0_desc = \"My Moon Jump\"\n"
    "cheat0_code = \"D033AFA1 0020+8133B1BC 4220\"\n"
    "cheat0_enable = true\n"
    "cheat0_handler = \"1\"\n"
    "\n"
    "cheat1_desc = \"Lives (mine)\"\n"
    "cheat1_code = \"8033b21e 0004\"\n"
    "cheat1_enable = false\n"
    "cheat2_desc = \"Never read\"\n";

TEST(RetroArchCheatWriter, MergesOursIntoTheirs) {
    size_t Added = 0;
    const std::string Merged = MergeRetroArchCheats(KTheirs, KOurs, Added);
    EXPECT_EQ(Added, 1u);
    // Theirs as they were but for the count, then ours, numbered on.
    std::string_view Rest = std::string_view(KTheirs).substr(std::string_view(KTheirs).find('\n'));
    Rest = Rest.substr(0, Rest.find("cheat2_desc"));
    EXPECT_EQ(Merged, "cheats = 3" + std::string(Rest) +
              "\n"
              "cheat2_desc = \"Have 120 Stars\"\n"
              "cheat2_code = \"8020770A 0078+D033AFA1 0020\"\n"
              "cheat2_enable = false\n");
    // A second run adds nothing.
    EXPECT_EQ(MergeRetroArchCheats(Merged, KOurs, Added), Merged);
    EXPECT_EQ(Added, 0u);
}

TEST(RetroArchCheatWriter, ExistingFileKeepsItsCodesAndGetsItsBak) {
    TRetroArchHome Home;
    Home.Write("cheats/Mupen64Plus-Next/Super Mario 64 (USA).cht", KTheirs);
    Home.MakeFolder("cheats/Nintendo - Nintendo 64");
    const std::vector<std::string> Targets{"Mupen64Plus-Next/Super Mario 64 (USA).cht",
                                           "ParaLLEl N64/Super Mario 64 (USA).cht",
                                           "Nintendo - Nintendo 64/Super Mario 64 (USA).cht"};
    const TRetroArchInstall Install = InstallRetroArchCheats(Home.Path("cheats"), Targets, KOurs);
    ASSERT_EQ(Install.Error, "");
    // The .bak is a file written too, named before the file it keeps.
    ASSERT_EQ(Install.Written.size(), 4u);
    EXPECT_EQ(Install.Written[0], Home.Path("cheats/Mupen64Plus-Next/Super Mario 64 (USA).cht.bak"));
    EXPECT_EQ(Install.Written[1], Home.Path("cheats/Mupen64Plus-Next/Super Mario 64 (USA).cht"));

    EXPECT_EQ(Home.Read("cheats/Mupen64Plus-Next/Super Mario 64 (USA).cht.bak"), KTheirs);
    const std::string Merged = Home.Read("cheats/Mupen64Plus-Next/Super Mario 64 (USA).cht");
    EXPECT_NE(Merged.find("cheat0_desc = \"My Moon Jump\""), std::string::npos);
    EXPECT_NE(Merged.find("cheat2_desc = \"Have 120 Stars\""), std::string::npos);
    // A new file has no .bak; a core folder that was missing is made.
    const std::string Fresh = Home.Read("cheats/ParaLLEl N64/Super Mario 64 (USA).cht");
    EXPECT_EQ(Fresh.rfind("cheats = 2\n", 0), 0u) << Fresh;
    EXPECT_FALSE(Home.Exists("cheats/ParaLLEl N64/Super Mario 64 (USA).cht.bak"));
    EXPECT_EQ(Home.Read("cheats/Nintendo - Nintendo 64/Super Mario 64 (USA).cht"), Fresh);

    // Again: every file holds our codes already, and none is rewritten.
    const TRetroArchInstall Again = InstallRetroArchCheats(Home.Path("cheats"), Targets, KOurs);
    EXPECT_EQ(Again.Error, "");
    EXPECT_TRUE(Again.Written.empty());
    EXPECT_EQ(Again.Unchanged.size(), 3u);
    EXPECT_EQ(Home.Read("cheats/Mupen64Plus-Next/Super Mario 64 (USA).cht.bak"), KTheirs);
}

TEST(RetroArchCheatWriter, AFolderThatWillNotDoIsNamedAndNothingIsWritten) {
    TRetroArchHome Home;
    const std::vector<std::string> Targets{"Mupen64Plus-Next/Game.cht", "Nintendo - Nintendo 64/Game.cht"};

    // No codes: RetroArch would refuse a file of none.
    Home.MakeFolder("empty");
    TRetroArchInstall Install = InstallRetroArchCheats(Home.Path("empty"), Targets, {});
    EXPECT_EQ(Install.Error, "no codes to write");
    EXPECT_FALSE(Home.Exists("empty/Mupen64Plus-Next"));

    Install = InstallRetroArchCheats(Home.Path("cheats"), Targets, KOurs);
    EXPECT_EQ(Install.Error, Home.Path("cheats") + ": No such file or directory");
    EXPECT_FALSE(Home.Exists("cheats"));

    Home.Write("cheats", "a file");
    Install = InstallRetroArchCheats(Home.Path("cheats"), Targets, KOurs);
    EXPECT_EQ(Install.Error, Home.Path("cheats") + ": Not a directory");

    // The second target's folder is a file: the first target is not written either.
    TRetroArchHome Other;
    Other.MakeFolder("cheats");
    Other.Write("cheats/Nintendo - Nintendo 64", "a file");
    Install = InstallRetroArchCheats(Other.Path("cheats"), Targets, KOurs);
    EXPECT_EQ(Install.Error, Other.Path("cheats/Nintendo - Nintendo 64") + ": Not a directory");
    EXPECT_TRUE(Install.Written.empty());
    EXPECT_FALSE(Other.Exists("cheats/Mupen64Plus-Next"));

    // A target that is a folder, not a file, is named before anything is written.
    TRetroArchHome Third;
    Third.MakeFolder("cheats/Nintendo - Nintendo 64/Game.cht");
    Install = InstallRetroArchCheats(Third.Path("cheats"), Targets, KOurs);
    EXPECT_EQ(Install.Error, Third.Path("cheats/Nintendo - Nintendo 64/Game.cht") + ": not a regular file");
    EXPECT_FALSE(Third.Exists("cheats/Mupen64Plus-Next"));
}

TEST(RetroArchCheatWriter, AFolderOfAnotherUserIsRefused) {
    // As root a folder is made another user's; otherwise "/" is root's.
    TRetroArchHome Home;
    std::string Folder = "/";
    unsigned Owner = 0;
    if (::geteuid() == 0) {
        Owner = 65534;
        Home.MakeFolder("cheats");
        Folder = Home.Path("cheats");
        ASSERT_EQ(::chown(Folder.c_str(), 65534, 65534), 0);
    }
    const TRetroArchInstall Install = InstallRetroArchCheats(Folder, {"Core/Game.cht"}, KOurs);
    EXPECT_EQ(Install.Error, Folder + ": the folder is not yours (it belongs to user " + std::to_string(Owner) + ")");
    EXPECT_TRUE(Install.Written.empty());
    EXPECT_FALSE(Home.Exists("cheats/Core"));
}

}  // namespace
