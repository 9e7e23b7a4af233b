// The code search's index: which codes a query finds and in what order, and what it is built from
// (the offline copies alone, a damaged copy named and left out).
#include <gmock/gmock.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/documents/CodeSearch.h"
#include "app/documents/OfflineCopies.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The codes of the games of a small list, in list order.
TCodeIndex SmallIndex() {
    TCodeIndex Index;
    Index.Add("Canyon Meadow Trials", {{"Infinite Lives", {"8109A3C2 0003"}},
                                       {"Master Code", {"F1096A8C 2400", "EE000000 0000"}}});
    Index.Add("Glacier Badger Brawl", {{"Max Money", {"80152AB4 FFFF"}}});
    Index.Add("Pokémon Édition", {{"Infinite Health", {"8012FFAA 0063"}}});
    Index.Add("Orbit Gorge Stadium", {{"Infinite Lives Player 2", {"8109A3C6 0003"}}});
    return Index;
}

std::vector<std::string> Found(const TCodeIndex& Index, std::string_view Query) {
    std::vector<std::string> Names;
    for (const size_t I : Index.Search(Query))
        Names.push_back(Index.Entry(I).Game + ": " + Index.Entry(I).Code.Name);
    return Names;
}

TEST(CodeSearch, AQueryFindsTheCodesHoldingEveryWordInListOrder) {
    const TCodeIndex Index = SmallIndex();
    struct TCase {
        const char* Query;
        std::vector<std::string> Expected;
    };
    const TCase Cases[] = {
        // Every word, anywhere (game, name or lines), any order, any letter case.
        {"infinite lives", {"Canyon Meadow Trials: Infinite Lives",
                            "Orbit Gorge Stadium: Infinite Lives Player 2"}},
        {"LIVES infinite", {"Canyon Meadow Trials: Infinite Lives",
                            "Orbit Gorge Stadium: Infinite Lives Player 2"}},
        {"orbit lives", {"Orbit Gorge Stadium: Infinite Lives Player 2"}},
        {"glacier ffff", {"Glacier Badger Brawl: Max Money"}},
        {"ee000000", {"Canyon Meadow Trials: Master Code"}},
        {"8109a3c", {"Canyon Meadow Trials: Infinite Lives",
                     "Orbit Gorge Stadium: Infinite Lives Player 2"}},
        // Part of a word is enough; blanks of any kind and number split the words.
        {"  inf\tmon\n", {"Pokémon Édition: Infinite Health"}},
        // Letters beyond ASCII fold as well.
        {"POKÉMON éDITION health", {"Pokémon Édition: Infinite Health"}},
        // One missing word finds nothing; a word never spans two fields or two codes.
        {"infinite money", {}},
        {"trials infinite lives master", {}},
        {"player glacier", {}},
        {"3 0003", {"Canyon Meadow Trials: Infinite Lives",
                    "Orbit Gorge Stadium: Infinite Lives Player 2"}},
        // A word repeated, or held in another word, changes nothing.
        {"lives lives liv", {"Canyon Meadow Trials: Infinite Lives",
                             "Orbit Gorge Stadium: Infinite Lives Player 2"}},
        // Nothing to look for finds nothing.
        {"", {}},
        {" \t ", {}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(Found(Index, Case.Query), Case.Expected) << "query: " << Case.Query;
}

TEST(CodeSearch, WordsAreSplitFoldedAndKeptOnceLongestFirst) {
    EXPECT_THAT(SearchWords("Lives  LIVES inf Infinite x"), ElementsAre("infinite", "lives", "x"));
    EXPECT_THAT(SearchWords(std::string(5, ' ')), IsEmpty());
}

// A query far longer than any code, or of many words, or of bytes no page holds, ends at once:
// the scan is bounded by the index, not by the query's shape.
TEST(CodeSearch, LongAndStrangeQueriesFindNothingQuickly) {
    TCodeIndex Index;
    for (int Game = 0; Game < 2000; ++Game)
        Index.Add("Game " + std::to_string(Game), {{"Infinite Lives", {"8109A3C2 0003"}}});
    EXPECT_THAT(Index.Search(std::string(10000, 'a')), IsEmpty());
    std::string ManyWords;
    for (int W = 0; W < 3000; ++W) ManyWords += "w" + std::to_string(W) + " ";
    EXPECT_THAT(Index.Search(ManyWords), IsEmpty());
    EXPECT_THAT(Index.Search("\xff\xfe \x01zz"), IsEmpty());
    EXPECT_EQ(Index.Search("game 1999 lives").size(), 1u);
}

// Pages are read by a small reader of this test's own: one code per line, "name|line|line".
std::vector<TCode> ReadTestPage(std::string_view Page) {
    std::vector<TCode> Codes;
    size_t Start = 0;
    while (Start < Page.size()) {
        size_t End = Page.find('\n', Start);
        if (End == std::string_view::npos) End = Page.size();
        std::string_view Line = Page.substr(Start, End - Start);
        TCode Code;
        size_t Bar = Line.find('|');
        Code.Name = std::string(Line.substr(0, Bar));
        while (Bar != std::string_view::npos) {
            const size_t Next = Line.find('|', Bar + 1);
            Code.Lines.emplace_back(Line.substr(Bar + 1, Next - Bar - 1));
            Bar = Next;
        }
        Codes.push_back(Code);
        Start = End + 1;
    }
    return Codes;
}

TOfflineCopy CopyOf(const std::string& Url, const std::string& Body) {
    return {Url, "", "", "", QDateTime::currentDateTimeUtc(), Body};
}

TEST(CodeSearch, CodesComeFromTheHeldCopiesAloneADamagedOneNamedAndLeftOut) {
    QTemporaryDir Dir;
    TOfflineCopies Copies(Dir.path() + "/kelvara");
    const std::vector<TPageToSave> Pages = {{"Racer", "http://h/n64/racer.htm"},
                                            {"Zelda", "http://h/n64/zelda.htm"},
                                            {"Mario", "http://h/n64/mario.htm"},
                                            {"Kart", "http://h/n64/kart.htm"}};
    ASSERT_TRUE(Copies.Keep(CopyOf(Pages[0].Url, "Infinite Time|8011A000 0063")));
    ASSERT_TRUE(Copies.Keep(CopyOf(Pages[1].Url, "Infinite Hearts|8011B000 0014")));
    ASSERT_TRUE(Copies.Keep(CopyOf(Pages[3].Url, "Always First|8011C000 0001\nInfinite Shells|"
                                                 "8011C100 0003|8011C102 0003")));
    // One byte of Zelda's copy changed on disk: its checksum no longer holds.
    {
        QFile File(Copies.PathOf(Pages[1].Url));
        ASSERT_TRUE(File.open(QIODevice::ReadWrite));
        QByteArray Bytes = File.readAll();
        Bytes[Bytes.size() - 3] = char(Bytes[Bytes.size() - 3] ^ 0x20);
        File.seek(0);
        File.write(Bytes);
    }

    const TLoadedCodes Loaded = LoadHeldCodes(Copies, Pages, ReadTestPage);
    EXPECT_THAT(Loaded.Missing, ElementsAre("Mario"));
    EXPECT_THAT(Loaded.Damaged, ElementsAre("Zelda"));
    EXPECT_THAT(Found(Loaded.Index, "infinite"),
                ElementsAre("Racer: Infinite Time", "Kart: Infinite Shells"));
    EXPECT_THAT(Loaded.Index.Entry(Loaded.Index.Search("shells")[0]).Code.Lines,
                ElementsAre("8011C100 0003", "8011C102 0003"));
    EXPECT_THAT(Found(Loaded.Index, "hearts"), IsEmpty()) << "nothing of a damaged copy shows";
}

}  // namespace

namespace {

// Searching again reads no page whose copy is the one read before; a copy replaced (even within
// the same second, at the same size) is read again, and a page no longer listed is forgotten.
TEST(CodeSearch, APageIsReadAgainOnlyWhenItsCopyChanged) {
    QTemporaryDir Dir;
    TOfflineCopies Copies(Dir.path() + "/kelvara");
    const std::vector<TPageToSave> Pages = {{"Racer", "http://h/n64/racer.htm"},
                                            {"Kart", "http://h/n64/kart.htm"}};
    const QDateTime Saved = QDateTime::fromString("2026-12-13T10:00:00Z", Qt::ISODate);
    const auto Keep = [&](const std::string& Url, const std::string& Body) {
        ASSERT_TRUE(Copies.Keep({Url, "", "", "", Saved, Body}));
    };
    Keep(Pages[0].Url, "Infinite Time|8011A000 0063");
    Keep(Pages[1].Url, "Always First|8011C000 0001");
    std::vector<std::string> Read;
    TCodesOfCopies Codes([&](std::string_view Page) {
        Read.emplace_back(Page);
        return ReadTestPage(Page);
    });

    EXPECT_EQ(LoadHeldCodes(Copies, Pages, Codes).Index.Size(), 2u);
    EXPECT_EQ(LoadHeldCodes(Copies, Pages, Codes).Index.Size(), 2u);
    EXPECT_EQ(Read.size(), 2u) << "the second search read nothing";

    Keep(Pages[1].Url, "Always Last|8011C000 0009");
    const TLoadedCodes Loaded = LoadHeldCodes(Copies, Pages, Codes);
    EXPECT_THAT(Read, ElementsAre("Infinite Time|8011A000 0063", "Always First|8011C000 0001",
                                  "Always Last|8011C000 0009"));
    EXPECT_THAT(Found(Loaded.Index, "always"), ElementsAre("Kart: Always Last"));

    LoadHeldCodes(Copies, {Pages[1]}, Codes);
    LoadHeldCodes(Copies, Pages, Codes);
    EXPECT_EQ(Read.size(), 4u) << "Racer, left out of a list, is read again when listed again";
    EXPECT_EQ(Read.back(), "Infinite Time|8011A000 0063");
}

}  // namespace
