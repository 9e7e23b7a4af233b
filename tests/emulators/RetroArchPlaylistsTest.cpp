/*
 * Checks ParsePlaylist on both forms RetroArch writes, a JSON object with an items array and the
 * older six lines per entry. It also checks ContentForConsole, which reads every .lpl in a folder
 * and gathers one console's entries. A playlist named after a system counts whole, while other
 * playlists count only by each entry's db_name. Files that do not parse are reported in Skipped
 * rather than as an error.
 */
#include <gtest/gtest.h>

#include "RetroArchHome.h"
#include "app/emulators/RetroArchPlaylists.h"

namespace {

// Two items with a path and one without, which parsing drops.
const char* const KJsonPlaylist = R"json({
  "version": "1.5",
  "default_core_path": "",
  "items": [
    {"path": "/roms/n64/Super Mario 64 (USA).z64", "label": "Super Mario 64 (USA)",
     "core_path": "/cores/mupen64plus_next_libretro.so", "core_name": "Mupen64Plus-Next",
     "crc32": "DETECT", "db_name": "Nintendo - Nintendo 64.lpl"},
    {"path": "/roms/n64/Wave Race 64.z64", "label": "Wave Race 64", "core_path": "DETECT",
     "core_name": "DETECT", "crc32": "DETECT", "db_name": "Nintendo - Nintendo 64.lpl"},
    {"label": "no path"}
  ]
})json";

// Six lines per entry: path, label, core path, core name, checksum and database name. The second
// entry ends its lines with CRLF, and the last has only two lines.
const char* const KOlderPlaylist =
    "/roms/gb/Tetris (World).gb\nTetris (World)\nDETECT\nDETECT\n46DF91AD|crc\nNintendo - Game Boy.lpl\n"
    "/roms/psx/Crash.cue\r\nCrash Bandicoot (USA)\r\n/cores/mednafen_psx_libretro.so\r\n"
    "Beetle PSX\r\nDETECT\r\nSony - PlayStation.lpl\r\n"
    "/roms/half\nHalf an entry\n";

TEST(RetroArchPlaylists, ReadsBothForms) {
    const auto Json = ParsePlaylist(KJsonPlaylist);
    ASSERT_TRUE(Json);
    ASSERT_EQ(Json->size(), 2u);  // an item without a path is no content
    EXPECT_EQ((*Json)[0], (TPlaylistEntry{"/roms/n64/Super Mario 64 (USA).z64", "Super Mario 64 (USA)",
                                          "/cores/mupen64plus_next_libretro.so", "Mupen64Plus-Next",
                                          "Nintendo - Nintendo 64.lpl"}));
    EXPECT_EQ((*Json)[1].CorePath, "DETECT");

    const auto Older = ParsePlaylist(KOlderPlaylist);
    ASSERT_TRUE(Older);
    ASSERT_EQ(Older->size(), 2u);  // the short last entry is left out
    // The checksum line is not part of an entry.
    EXPECT_EQ((*Older)[0], (TPlaylistEntry{"/roms/gb/Tetris (World).gb", "Tetris (World)", "DETECT",
                                           "DETECT", "Nintendo - Game Boy.lpl"}));
    // Its fields carry no '\r' from the CRLF line ends.
    EXPECT_EQ((*Older)[1], (TPlaylistEntry{"/roms/psx/Crash.cue", "Crash Bandicoot (USA)",
                                           "/cores/mednafen_psx_libretro.so", "Beetle PSX",
                                           "Sony - PlayStation.lpl"}));

    // Valid JSON whose items is no array fails just like broken JSON, but empty text is an empty
    // playlist.
    EXPECT_FALSE(ParsePlaylist("{\"items\": 3}"));
    EXPECT_FALSE(ParsePlaylist("{broken"));
    EXPECT_TRUE(ParsePlaylist("")->empty());
}

TEST(RetroArchPlaylists, ContentOfOneConsole) {
    TRetroArchHome Home;
    Home.Write("playlists/Nintendo - Nintendo 64.lpl", KJsonPlaylist);
    // A playlist of the player's own naming: only its entries of the console count.
    Home.Write("playlists/Favourites.lpl", KOlderPlaylist);
    Home.Write("playlists/Broken.lpl", "{not json");
    // The system's playlist counts whole, whatever its entries' db_name; a path is listed once.
    Home.Write("playlists/Sony - PlayStation.lpl",
               "/roms/psx/Crash.cue\nCrash Bandicoot\nDETECT\nDETECT\nDETECT\n\n"
               "/roms/psx/Ape.cue\nApe Escape\nDETECT\nDETECT\nDETECT\n\n");

    const TConsoleContent N64 = ContentForConsole(Home.Path("playlists"), TCodeGrammar::Nintendo64);
    EXPECT_EQ(N64.Error, "");
    ASSERT_EQ(N64.Entries.size(), 2u);
    EXPECT_EQ(N64.Entries[0].Label, "Super Mario 64 (USA)");
    ASSERT_EQ(N64.Skipped.size(), 1u);
    EXPECT_EQ(N64.Skipped[0], Home.Path("playlists/Broken.lpl") + ": not a playlist");

    // Crash comes from Favourites.lpl through its db_name and again from the system's playlist,
    // which also adds Ape Escape. That gives two entries, and the first Crash's label is kept.
    const TConsoleContent Psx = ContentForConsole(Home.Path("playlists"), TCodeGrammar::PlayStation);
    ASSERT_EQ(Psx.Entries.size(), 2u);
    EXPECT_EQ(Psx.Entries[0].Label, "Crash Bandicoot (USA)");  // Favourites.lpl sorts first
    EXPECT_EQ(Psx.Entries[1].Label, "Ape Escape");

    // The GameBoy's codes are for Game Boy Color games too.
    Home.Write("playlists/Nintendo - Game Boy Color.lpl",
               "/roms/gbc/Wario Land 3.gbc\nWario Land 3\nDETECT\nDETECT\nDETECT\n\n");
    // Tetris comes from Favourites.lpl's Game Boy entry and Wario Land 3 from the Color playlist,
    // in that order.
    const TConsoleContent Gb = ContentForConsole(Home.Path("playlists"), TCodeGrammar::GameBoy);
    ASSERT_EQ(Gb.Entries.size(), 2u);
    EXPECT_EQ(Gb.Entries[0].Path, "/roms/gb/Tetris (World).gb");
    EXPECT_EQ(Gb.Entries[1].Path, "/roms/gbc/Wario Land 3.gbc");
    EXPECT_TRUE(ContentForConsole(Home.Path("playlists"), TCodeGrammar::Saturn).Entries.empty());

    // A missing folder is an error that names it.
    const TConsoleContent Missing = ContentForConsole(Home.Path("none"), TCodeGrammar::Saturn);
    EXPECT_NE(Missing.Error.find(Home.Path("none")), std::string::npos);
}

}  // namespace
