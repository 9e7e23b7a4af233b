/*
 * Checks how FindRetroArchConfig picks RetroArch's configuration file and derives the cheats,
 * playlists, cores and info folders from its keys, and that ReadSmallFile keeps to its size limit.
 * Each test writes files into a fresh TRetroArchHome and passes a place of home, XDG configuration
 * folder and executable folder, each empty where not given. Expected paths in the case table use
 * the letters C, H and X, which Expanded turns into paths under that test's home before comparing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "RetroArchHome.h"
#include "app/emulators/RetroArchConfig.h"
#include "app/emulators/RetroArchFile.h"

namespace {

// One row of the table: the configuration's text and the four folders expected from it. A Cheats
// beginning with '!' makes the row an error case, and its other folders go unchecked.
struct TConfigCase {
    const char* What;
    const char* Config;
    const char* ExecutableDir;  // nullptr: not given
    const char* Cheats;         // relative to the home; "!" + text: the error names text
    const char* Playlists;
    const char* Cores;
    const char* Info;
};

// C is the configuration's folder, H the home, X the executable's folder.
const TConfigCase KConfigCases[] = {
    {"no keys: the defaults under the configuration's folder", "video_driver = \"gl\"\n", nullptr,
     "C/cheats", "C/playlists", "C/cores", "C/cores"},
    {"default and empty mean the default", "cheat_database_path = \"default\"\nplaylist_directory = \"\"\n"
     "libretro_directory = default\n", nullptr, "C/cheats", "C/playlists", "C/cores", "C/cores"},
    {"quoted absolute paths, comments", "# cheat_database_path = \"/nowhere\"\n"
     "cheat_database_path = \"/srv/my cheats\"  # with a blank\nplaylist_directory = /srv/lists\n"
     "libretro_directory = \"/usr/lib/libretro\"\nlibretro_info_path = \"/usr/share/libretro/info\"\n",
     nullptr, "/srv/my cheats", "/srv/lists", "/usr/lib/libretro", "/usr/share/libretro/info"},
    {"~ is the home", "cheat_database_path = \"~/ra/cheats\"\nlibretro_directory = \"~/ra/cores\"\n",
     nullptr, "H/ra/cheats", "C/playlists", "H/ra/cores", "C/cores"},
    {"the last of a repeated key wins", "playlist_directory = \"/a\"\nplaylist_directory = \"/b\"\n",
     nullptr, "C/cheats", "/b", "C/cores", "C/cores"},
    {": is RetroArch's folder when given", "cheat_database_path = \":/cheats\"\n"
     "libretro_info_path = \":\\info\"\n", "X", "X/cheats", "C/playlists", "C/cores", "X/info"},
    {": without RetroArch's folder is an error naming the key", "libretro_directory = \":/cores\"\n",
     nullptr, "!libretro_directory", "", "", ""},
};

// Maps a leading C, H or X, alone or followed by '/', to the configuration folder, the home or the
// portable folder and keeps the rest, so "C/cheats" becomes Home.Path(".config/retroarch") +
// "/cheats". Absolute paths such as "/srv/lists" come back unchanged.
std::string Expanded(const TRetroArchHome& Home, std::string_view Text) {
    if (Text.size() >= 1 && (Text[0] == 'C' || Text[0] == 'H' || Text[0] == 'X') &&
        (Text.size() == 1 || Text[1] == '/')) {
        // For H, Path("") ends in '/' because Path always joins with one; that slash is cut off so
        // "H/ra/cheats" gets no doubled slash.
        const std::string Base = Text[0] == 'C' ? Home.Path(".config/retroarch")
                               : Text[0] == 'H' ? Home.Path("").substr(0, Home.Path("").size() - 1)
                                                : Home.Path("portable");
        return Base + std::string(Text.substr(1));
    }
    return std::string(Text);
}

TEST(RetroArchConfig, KeysAsRetroArchReadsThem) {
    for (const TConfigCase& Case : KConfigCases) {
        SCOPED_TRACE(Case.What);
        TRetroArchHome Home;
        Home.Write(".config/retroarch/retroarch.cfg", Case.Config);
        // Only whether a case gives ExecutableDir matters: any given value maps to the portable
        // folder, which "X/cheats" expects too.
        TRetroArchPlace Place{Expanded(Home, "H"), "", Case.ExecutableDir ? Expanded(Home, "X") : ""};
        // An empty file name makes the search look in RetroArch's usual places, here finding the
        // ~/.config file just written.
        const TRetroArchConfig Config = FindRetroArchConfig("", Place);
        // An error must name the key and point at --retroarch-dir; the folders are then not
        // compared.
        if (Case.Cheats[0] == '!') {
            EXPECT_NE(Config.Error.find(Case.Cheats + 1), std::string::npos) << Config.Error;
            EXPECT_NE(Config.Error.find("--retroarch-dir"), std::string::npos) << Config.Error;
            continue;
        }
        // ASSERT returns from the whole test, so a failing case also stops every case after it.
        ASSERT_EQ(Config.Error, "");
        EXPECT_EQ(Config.Folders.ConfigFile, Home.Path(".config/retroarch/retroarch.cfg"));
        EXPECT_EQ(Config.Folders.Cheats, Expanded(Home, Case.Cheats));
        EXPECT_EQ(Config.Folders.Playlists, Expanded(Home, Case.Playlists));
        EXPECT_EQ(Config.Folders.Cores, Expanded(Home, Case.Cores));
        EXPECT_EQ(Config.Folders.Info, Expanded(Home, Case.Info));
    }
}

// A portable installation: the configuration beside the program, whose folder ":" names.
TEST(RetroArchConfig, APortableConfigurationBesideTheProgramNeedsNoFolderNamed) {
    TRetroArchHome Home;
    const std::string Config = Home.Write("portable/retroarch.cfg", "cheat_database_path = \":/cheats\"\n");
    const std::string Program = Home.Write("portable/retroarch", "#!/bin/sh\n");
    const TRetroArchPlace Place{Expanded(Home, "H"), "", ""};
    // Not a program yet: ":" cannot be told, and the player is asked for the folder.
    EXPECT_NE(FindRetroArchConfig(Config, Place).Error.find("--retroarch-dir"), std::string::npos);
    // Once the file beside the configuration is executable, the same call with the same place
    // succeeds and ":" resolves to the portable folder.
    ASSERT_EQ(::chmod(Program.c_str(), 0755), 0);
    const TRetroArchConfig Found = FindRetroArchConfig(Config, Place);
    ASSERT_EQ(Found.Error, "");
    EXPECT_EQ(Found.Folders.Cheats, Home.Path("portable/cheats"));
}

TEST(RetroArchConfig, FoundWhereRetroArchLooks) {
    TRetroArchHome Home;
    const std::string H = Expanded(Home, "H");
    // Only the Flatpak's: found there, its folders under its own configuration folder.
    Home.Write(".var/app/org.libretro.RetroArch/config/retroarch/retroarch.cfg", "\n");
    TRetroArchConfig Config = FindRetroArchConfig("", {H, "", ""});
    ASSERT_EQ(Config.Error, "");
    EXPECT_EQ(Config.Folders.Cheats, H + "/.var/app/org.libretro.RetroArch/config/retroarch/cheats");

    // ~/.config's comes before the Flatpak's, and $XDG_CONFIG_HOME's before both.
    Home.Write(".config/retroarch/retroarch.cfg", "\n");
    Config = FindRetroArchConfig("", {H, "", ""});
    EXPECT_EQ(Config.Folders.Cheats, H + "/.config/retroarch/cheats");
    Home.Write("xdg/retroarch/retroarch.cfg", "\n");
    // The second place field is the XDG configuration folder; once it is given, its retroarch.cfg
    // wins over both files written before.
    Config = FindRetroArchConfig("", {H, H + "/xdg", ""});
    EXPECT_EQ(Config.Folders.Cheats, H + "/xdg/retroarch/cheats");

    // A file given is read even where the others are.
    Home.Write("elsewhere/my.cfg", "cheat_database_path = \"/c\"\n");
    Config = FindRetroArchConfig(H + "/elsewhere/my.cfg", {H, H + "/xdg", ""});
    EXPECT_EQ(Config.Folders.Cheats, "/c");
}

TEST(RetroArchConfig, NotFoundOrNotAFileIsNamed) {
    TRetroArchHome Home;
    const std::string H = Expanded(Home, "H");
    TRetroArchConfig Config = FindRetroArchConfig("", {H, "", ""});
    // With nothing found, the message names the first place searched and the option for naming a
    // file.
    EXPECT_NE(Config.Error.find(H + "/.config/retroarch/retroarch.cfg"), std::string::npos) << Config.Error;
    EXPECT_NE(Config.Error.find("--retroarch-config"), std::string::npos) << Config.Error;

    Home.MakeFolder("folder.cfg");
    // A folder given as the file is refused, and a missing file reports the system's error text
    // after its path.
    Config = FindRetroArchConfig(H + "/folder.cfg", {H, "", ""});
    EXPECT_EQ(Config.Error, H + "/folder.cfg: not a regular file");
    Config = FindRetroArchConfig(H + "/none.cfg", {H, "", ""});
    EXPECT_EQ(Config.Error, H + "/none.cfg: No such file or directory");
}

TEST(RetroArchFile, ReadsNoMoreThanItsLimit) {
    TRetroArchHome Home;
    const std::string File = Home.Write("big", std::string(2048, 'x'));
    EXPECT_EQ(ReadSmallFile(File, 2048).Bytes.size(), 2048u);
    // A limit one byte short of the file reads nothing at all, and the message gives the limit in
    // whole KiB, so 2047 bytes shows as 1 KiB.
    const TFileRead Read = ReadSmallFile(File, 2047);
    EXPECT_TRUE(Read.Bytes.empty());
    EXPECT_EQ(Read.Error, File + ": larger than 1 KiB");
}

}  // namespace
