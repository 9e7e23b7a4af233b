// DuckStation's data folder in each place it may be, and the game folders of its settings.ini.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/emulators/DuckStationHome.h"
#include "emulators/DuckStationFixture.h"

namespace {

class DuckStationHome : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FTemp.isValid()); FDir = FTemp.path().toStdString(); }
    // Creates the folder and its parents under the test's folder, and returns the full path.
    std::string Make(const std::string& Relative) {
        const std::string Path = FDir + "/" + Relative;
        std::filesystem::create_directories(Path);
        return Path;
    }
    QTemporaryDir FTemp;
    std::string FDir;
};

// Each folder made outranks the ones before it: the Flatpak folder, then ~/.local/share, then the
// XDG data folder, and a named folder above all. With no XDG folder given, the local one is taken.
TEST_F(DuckStationHome, TakesThePlacesInOrder) {
    const std::string Home = FDir + "/home", Xdg = FDir + "/xdg";
    const std::string Flatpak = Make("home/.var/app/org.duckstation.DuckStation/data/duckstation");
    EXPECT_EQ(FindDuckStationHome("", Xdg, Home).Folder, Flatpak);
    const std::string Local = Make("home/.local/share/duckstation");
    EXPECT_EQ(FindDuckStationHome("", Xdg, Home).Folder, Local);
    const std::string XdgFolder = Make("xdg/duckstation");
    EXPECT_EQ(FindDuckStationHome("", Xdg, Home).Folder, XdgFolder);
    EXPECT_EQ(FindDuckStationHome("", "", Home).Folder, Local);
    const std::string Named = Make("portable");
    EXPECT_EQ(FindDuckStationHome(Named, Xdg, Home).Folder, Named);
}

TEST_F(DuckStationHome, NamesWhyNoFolderIsTaken) {
    // With none of the places present, the error lists each path tried and the option that names a
    // folder.
    const TDuckStationHome None = FindDuckStationHome("", FDir + "/xdg", FDir + "/home");
    EXPECT_TRUE(None.Folder.empty());
    EXPECT_NE(None.Error.find(FDir + "/home/.var/app/org.duckstation.DuckStation/data/duckstation"), std::string::npos) << None.Error;
    EXPECT_NE(None.Error.find("--duckstation-dir"), std::string::npos);

    // A named folder is not passed over for another: it is used or refused.
    Make("home/.local/share/duckstation");
    // A local folder exists, yet the missing named one is reported rather than passed over.
    const TDuckStationHome Missing = FindDuckStationHome(FDir + "/nowhere", "", FDir + "/home");
    EXPECT_TRUE(Missing.Folder.empty());
    EXPECT_NE(Missing.Error.find("nowhere"), std::string::npos) << Missing.Error;

    const std::string Theirs = Make("theirs");
    // The chown to another user id succeeds only as root, and the assertion checks exactly that.
    ASSERT_EQ(::chown(Theirs.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) == 0, ::geteuid() == 0);
    if (::geteuid() == 0) {
        const TDuckStationHome Other = FindDuckStationHome(Theirs, "", "");
        EXPECT_TRUE(Other.Folder.empty());
        EXPECT_NE(Other.Error.find("not yours"), std::string::npos) << Other.Error;
    }
    WriteTestFile(FDir + "/file", "x");
    // A named file gives the system's "Not a directory" text.
    EXPECT_NE(FindDuckStationHome(FDir + "/file", "", "").Error.find("Not a directory"), std::string::npos);
}

TEST_F(DuckStationHome, ListsTheDiscsOfTheGameFolders) {
    const std::string Home = Make("ds"), Flat = Make("flat"), Deep = Make("deep/a/b"), Other = Make("other");
    Make("flat/below");
    for (const std::string& File : {Flat + "/One.cue", Flat + "/One.bin", Flat + "/Two.CHD", Flat + "/notes.txt",
                                    Flat + "/below/Hidden.iso", Deep + "/Three.pbp", Deep + "/Four.img",
                                    FDir + "/deep/Five.iso", Other + "/Six.iso"})
        WriteTestFile(File, "x");
    // Only [GameList] counts, with CRLF lines. Paths are read one level deep and RecursivePaths
    // all the way down; the missing folder, the commented line and Paths under [Main] and [Other]
    // add nothing.
    WriteTestFile(Home + "/settings.ini",
                  "[Main]\nPaths = " + Other + "\n\n[GameList]\r\nPaths = " + Flat + "\r\nPaths = " + FDir +
                      "/missing\r\nRecursivePaths = " + FDir + "/deep\r\n; Paths = " + Other + "\r\n[Other]\nPaths = " + Other + "\n");
    std::vector<std::string> Listed;
    for (const TDiscImage& Image : DuckStationDiscs(Home))
        Listed.push_back(Image.Path.substr(FDir.size() + 1) + (Image.Readable ? "" : " (unreadable)"));
    // Results are sorted by path. notes.txt and flat/below/Hidden.iso are left out, the
    // extension's case is ignored, and .chd and .pbp are listed but marked unreadable.
    EXPECT_EQ(Listed, (std::vector<std::string>{"deep/Five.iso", "deep/a/b/Four.img", "deep/a/b/Three.pbp (unreadable)",
                                                "flat/One.bin", "flat/One.cue", "flat/Two.CHD (unreadable)"}));
    // A home with no settings.ini lists nothing.
    EXPECT_TRUE(DuckStationDiscs(Make("empty")).empty());
}

}  // namespace
