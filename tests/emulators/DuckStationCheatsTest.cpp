// Codes sent to DuckStation: the player's cheat file and game settings keep everything they had.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/emulators/DuckStationCheats.h"
#include "emulators/DuckStationFixture.h"

namespace {

// Two codes, the second made of two lines; the same names are looked for in the merged cheat file
// and in the Enable lines of the game settings.
const std::vector<TCode> OurCodes = {{"Infinite HP", {"800A1234 03E7"}}, {"Max Gil", {"800B0000 FFFF", "800B0002 0098"}}};

// Only an EnableCheats line and one new Enable line are added, placed after the section's last
// non-blank line and before its blank line. The comments, the CRLF ending of the [Display] header
// and the unterminated last line come back unchanged, and "Walk Through Walls" is already enabled,
// so it is not written twice.
TEST(DuckStationEnable, KeepsEveryOtherLineByteForByte) {
    const std::string Theirs =
        "; my settings for this game\n[Main]\nEmulationSpeed = 2\n\n[Cheats]\n; turned on by hand\nEnable = Walk Through Walls\n\n"
        "[Display]\r\nAspectRatio = 16:9\n# trailing comment";
    EXPECT_EQ(EnableDuckStationCheats(Theirs, {"Infinite HP", "Walk Through Walls"}),
              "; my settings for this game\n[Main]\nEmulationSpeed = 2\n\n[Cheats]\n; turned on by hand\nEnable = Walk Through Walls\n"
              "EnableCheats = true\nEnable = Infinite HP\n\n[Display]\r\nAspectRatio = 16:9\n# trailing comment");
}

// The cases are: an empty file; a last line with no newline, which gets one plus a blank line
// before the new section; a CRLF file, whose new lines take CRLF; EnableCheats = false, which is
// dropped and replaced after the existing Enable lines; a file already complete, returned
// unchanged; and an empty section followed by another.
TEST(DuckStationEnable, AddsOrMendsTheSection) {
    const struct {
        const char* Before;
        const char* After;
    } Cases[] = {
        {"", "[Cheats]\nEnableCheats = true\nEnable = A\n"},
        {"[Main]\nX = 1", "[Main]\nX = 1\n\n[Cheats]\nEnableCheats = true\nEnable = A\n"},
        {"[Main]\r\nX = 1\r\n", "[Main]\r\nX = 1\r\n\r\n[Cheats]\r\nEnableCheats = true\r\nEnable = A\r\n"},
        {"[Cheats]\nEnableCheats = false\nEnable = B\n[Z]\n", "[Cheats]\nEnable = B\nEnableCheats = true\nEnable = A\n[Z]\n"},
        {"[Cheats]\nEnableCheats = false\n", "[Cheats]\nEnableCheats = true\nEnable = A\n"},
        {"[Cheats]\nEnableCheats = true\nEnable = A\n", "[Cheats]\nEnableCheats = true\nEnable = A\n"},
        {"[Cheats]\n[Z]\n", "[Cheats]\nEnableCheats = true\nEnable = A\n[Z]\n"},
    };
    // Streaming Before names the input of a failing case.
    for (const auto& Case : Cases) EXPECT_EQ(EnableDuckStationCheats(Case.Before, {"A"}), Case.After) << Case.Before;
}

// Their "Infinite HP" has a different code line (0001 against our 03E7), so ours is added as
// "Infinite HP (2)". Their "Max Money" has exactly the lines of our "Max Gil", so Max Gil is not
// added under any name.
TEST(DuckStationMerge, AddsOnlyCodesNotThere) {
    const std::string Theirs = "; codes I typed\n[Max Money]\nType = Gameshark\nActivation = EndFrame\n800B0000 FFFF\n800B0002 0098\n\n"
                               "[Infinite HP]\nType = Gameshark\nActivation = EndFrame\n800A1234 0001\n";
    const std::string Ours = "[Infinite HP]\nType = Gameshark\nActivation = EndFrame\n800A1234 03E7\n\n"
                             "[Max Gil]\nType = Gameshark\nActivation = EndFrame\n800B0000 FFFF\n800B0002 0098\n";
    const TCheatMerge Merge = MergeDuckStationCheats(Theirs, Ours);
    // The added block follows a blank line after the player's last block.
    EXPECT_EQ(Merge.File, Theirs + "\n[Infinite HP (2)]\nType = Gameshark\nActivation = EndFrame\n800A1234 03E7\n");
    // Names gives the name each of our codes goes by in the result: the new name for Infinite HP
    // and the player's own name for Max Gil.
    EXPECT_EQ(Merge.Names, (std::vector<std::string>{"Infinite HP (2)", "Max Money"}));
    // A second merge finds "Infinite HP (2)" holding our lines, so the file comes back unchanged.
    EXPECT_EQ(MergeDuckStationCheats(Merge.File, Ours).File, Merge.File);
    // Into an empty file, ours is written exactly, with no leading blank line.
    EXPECT_EQ(MergeDuckStationCheats("", Ours).File, Ours);
}

// Each test gets a fresh temporary folder as DuckStation's home, which QTemporaryDir removes with
// the fixture.
class DuckStationInstall : public ::testing::Test {
protected:
    // The assertion stops the test before any path is built from a folder that could not be made.
    void SetUp() override { ASSERT_TRUE(FTemp.isValid()); FHome = FTemp.path().toStdString(); }
    QTemporaryDir FTemp;
    std::string FHome;
};

TEST_F(DuckStationInstall, KeepsThePlayersCodesAndSettings) {
    std::filesystem::create_directories(FHome + "/cheats");
    std::filesystem::create_directories(FHome + "/gamesettings");
    const std::string Theirs = "[My Code]\nType = Gameshark\nActivation = EndFrame\n80001000 0001\n";
    const std::string Settings = "[Main]\n; mine\nEnableCheats = false\n";
    WriteTestFile(FHome + "/cheats/SLUS-00594.cht", Theirs);
    WriteTestFile(FHome + "/gamesettings/SLUS-00594.ini", Settings);

    // The last argument is true here, and the settings file is written; the next test passes false
    // and no gamesettings folder appears.
    const TDuckStationInstall First = InstallDuckStationCheats(FHome, "SLUS-00594", OurCodes, true);
    ASSERT_EQ(First.Error, "");
    // Each .bak is listed before the file it keeps, and the cheat file comes before the settings.
    EXPECT_EQ(First.Written, (std::vector<std::string>{FHome + "/cheats/SLUS-00594.cht.bak", FHome + "/cheats/SLUS-00594.cht",
                                                       FHome + "/gamesettings/SLUS-00594.ini.bak", FHome + "/gamesettings/SLUS-00594.ini"}));
    const std::string Cheats = ReadTestFile(FHome + "/cheats/SLUS-00594.cht");
    // The player's file is the untouched prefix; our blocks come after it.
    EXPECT_EQ(Cheats.substr(0, Theirs.size()), Theirs);
    EXPECT_NE(Cheats.find("[Infinite HP]\nType = Gameshark\nActivation = EndFrame\n800A1234 03E7\n"), std::string::npos);
    EXPECT_NE(Cheats.find("[Max Gil]\nType = Gameshark\nActivation = EndFrame\n800B0000 FFFF\n800B0002 0098\n"), std::string::npos);
    EXPECT_EQ(ReadTestFile(FHome + "/cheats/SLUS-00594.cht.bak"), Theirs);
    // The settings gain a new [Cheats] section enabling both codes, while the EnableCheats = false
    // line under [Main] is left as it was.
    EXPECT_EQ(ReadTestFile(FHome + "/gamesettings/SLUS-00594.ini"),
              Settings + "\n[Cheats]\nEnableCheats = true\nEnable = Infinite HP\nEnable = Max Gil\n");
    EXPECT_EQ(ReadTestFile(FHome + "/gamesettings/SLUS-00594.ini.bak"), Settings);

    // Sent again: nothing changes, and the first .bak stays the player's own file.
    const TDuckStationInstall Again = InstallDuckStationCheats(FHome, "SLUS-00594", OurCodes, true);
    EXPECT_EQ(Again.Error, "");
    // Nothing is rewritten, so no second .bak is made from the merged file.
    EXPECT_TRUE(Again.Written.empty());
    EXPECT_EQ(ReadTestFile(FHome + "/cheats/SLUS-00594.cht"), Cheats);
    EXPECT_EQ(ReadTestFile(FHome + "/cheats/SLUS-00594.cht.bak"), Theirs);
}

// A home with no cheats folder gets one; with false, the gamesettings folder is never made.
TEST_F(DuckStationInstall, MakesTheFoldersOfANewHome) {
    const TDuckStationInstall Install = InstallDuckStationCheats(FHome, "SCES-01234", OurCodes, false);
    ASSERT_EQ(Install.Error, "");
    EXPECT_EQ(Install.Written, std::vector<std::string>{FHome + "/cheats/SCES-01234.cht"});
    EXPECT_NE(ReadTestFile(FHome + "/cheats/SCES-01234.cht").find("[Max Gil]"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(FHome + "/gamesettings"));
}

TEST_F(DuckStationInstall, WritesNothingWhereItMayNot) {
    const std::string Missing = FHome + "/none";
    // A home that does not exist gives the system's error text and is not created.
    EXPECT_NE(InstallDuckStationCheats(Missing, "SLUS-00594", OurCodes, true).Error.find("No such file or directory"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Missing));
    // Serials that could leave the folder, or are empty, hold a space or start with a dash, are
    // refused, and none of them creates the cheats folder.
    for (const char* Serial : {"../SLUS-00594", "", "SLUS 00594", "-X"})
        EXPECT_FALSE(InstallDuckStationCheats(FHome, Serial, OurCodes, true).Error.empty()) << Serial;
    EXPECT_FALSE(std::filesystem::exists(FHome + "/cheats"));

    // A cheat file that is a folder is left alone, and nothing else is written.
    std::filesystem::create_directories(FHome + "/cheats/SLUS-00594.cht");
    // When the cheat file is a folder, the error comes before any settings are written.
    EXPECT_NE(InstallDuckStationCheats(FHome, "SLUS-00594", OurCodes, true).Error.find("not a file"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(FHome + "/gamesettings"));

    // Only root can chown a folder to another user id, so the ownership checks run only then.
    if (::geteuid() == 0) {
        const std::string Theirs = FHome + "/theirs";
        std::filesystem::create_directories(Theirs);
        ASSERT_EQ(::chown(Theirs.c_str(), 4242, static_cast<gid_t>(-1)), 0);
        // A home owned by someone else is refused before its cheats folder is made.
        EXPECT_NE(InstallDuckStationCheats(Theirs, "SLUS-00594", OurCodes, true).Error.find("not yours"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(Theirs + "/cheats"));

        // Our own home whose cheats folder is another user's.
        const std::string Mixed = FHome + "/mixed";
        std::filesystem::create_directories(Mixed + "/cheats");
        ASSERT_EQ(::chown((Mixed + "/cheats").c_str(), 4242, static_cast<gid_t>(-1)), 0);
        // The error names the cheats folder itself, and nothing is put in it.
        EXPECT_NE(InstallDuckStationCheats(Mixed, "SLUS-00594", OurCodes, true).Error.find("cheats: the folder is not yours"),
                  std::string::npos);
        EXPECT_TRUE(std::filesystem::is_empty(Mixed + "/cheats"));
    }
}

}  // namespace
