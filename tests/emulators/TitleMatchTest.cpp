#include <gtest/gtest.h>

#include "app/emulators/TitleMatch.h"

namespace {

struct TTitlePair {
    const char* Club;
    const char* Content;
    bool Same;
};

const TTitlePair KTitles[] = {
    {"SUPER MARIO 64", "Super Mario 64 (USA)", true},
    {"Super Mario 64", "Super Mario 64 (Europe) (En,Fr,De) [!]", true},
    {"Crash Bandicoot", "Crash Bandicoot (USA) (Rev 1) [b]", true},
    {"Spider-Man", "Spider Man (USA)", true},
    {"Banjo-Kazooie", "Banjo Kazooie", true},
    {"Mario's Tennis", "Marios Tennis (Japan, USA)", true},
    {"Legend of Zelda: Ocarina of Time", "Legend of Zelda, The - Ocarina of Time (USA)", true},
    {"The Legend of Zelda - Link's Awakening", "Legend of Zelda, The - Link's Awakening (USA, Europe)", true},
    {"The Need for Speed", "Need for Speed, The", true},
    {"Final Fantasy VII", "Final Fantasy 7 (USA) (Disc 1)", true},
    {"Tekken 3", "Tekken III", true},
    {"Resident Evil II", "Resident Evil 2 (USA) (Disc 1)", true},
    {"Street Fighter XIII", "Street Fighter 13", true},
    // Roman numerals only as whole words and up to 39.
    {"XL Racing", "40 Racing", false},
    {"Dragon Warrior I & II", "Dragon Warrior 1 and 2", false},
    {"Dragon Warrior I & II", "Dragon Warrior 1 & 2", true},
    {"Civilization II", "Civilization 2", true},
    {"Vigilante 8", "Vigilante VIII", true},
    {"Vigilante 8", "Vigilante 8 - 2nd Offense", false},
    // "The" inside a title is a word of it.
    {"Into the Void", "Into Void", false},
    {"Super Mario 64", "Super Mario 64 DS", false},
    {"Tetris", "Tetris 2", false},
    {"(USA)", "[!]", false},  // nothing left to compare
    // Accents, typographic apostrophes and dashes as files and lists write them.
    {"Pok\u00e9mon Stadium", "Pokemon Stadium (USA)", true},
    {"POK\u00c9MON SNAP", "Pok\u00e9mon Snap", true},
    {"Mario\u2019s Tennis", "Mario's Tennis", true},
    {"Spider-Man \u2013 Enter Electro", "Spider-Man - Enter Electro", true},
};

TEST(TitleMatch, SameAfterNormalising) {
    for (const TTitlePair& Pair : KTitles) {
        EXPECT_EQ(SameTitle(Pair.Club, Pair.Content), Pair.Same)
            << Pair.Club << " / " << Pair.Content << ": " << NormalTitle(Pair.Club) << " / "
            << NormalTitle(Pair.Content);
    }
    EXPECT_EQ(NormalTitle("Legend of Zelda, The - Ocarina of Time (USA) [!]"), "legend of zelda ocarina of time");
    // Titles of tags alone match nothing in an index either.
    EXPECT_TRUE(TTitleIndex({"(Track 1)", "Tetris"}).Same("[!]").empty());
    EXPECT_EQ(TTitleIndex({"(Track 1)", "Tetris", "TETRIS (World)"}).Same("tetris"), (std::vector<size_t>{1, 2}));
}

TEST(TitleMatch, NearestTitlesForAGameWithoutAMatch) {
    const std::vector<std::string> Titles{
        "Wave Race 64 (USA)", "Mario Kart 64 (USA)", "Super Mario 64 (USA)",
        "Dr. Mario 64 (USA)", "Pilotwings 64 (USA)"};
    // The club's "Super Mario 64 - Shindou Edition": nearest is the one sharing the most words.
    const std::vector<size_t> Near = NearestTitles("Super Mario 64 - Shindou Edition", Titles, 3);
    ASSERT_EQ(Near.size(), 3u);
    EXPECT_EQ(Near[0], 2u);
    EXPECT_TRUE((Near[1] == 1 && Near[2] == 3) || (Near[1] == 3 && Near[2] == 1));
    EXPECT_EQ(NearestTitles("Super Mario 64", Titles, 1), std::vector<size_t>{2});
    EXPECT_TRUE(NearestTitles("Tetris", Titles, 5).empty());
    EXPECT_TRUE(NearestTitles("Mario", Titles, 0).empty());

    // A title misspelt by a letter in a word or two is nearer than one sharing a word exactly;
    // numbers are never "nearly" the same.
    const std::vector<std::string> Slips{"Canyon Badger Rescue (USA)", "Glacer Badger Braw"};
    EXPECT_EQ(NearestTitles("Glacier Badger Brawl", Slips, 2), (std::vector<size_t>{1, 0}));
    EXPECT_TRUE(NearestTitles("Wave Race 61", {"Tetris 64"}, 5).empty());
}

}  // namespace
