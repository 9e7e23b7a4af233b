// The filter's matching rules on their own, and the list rows it shows.
#include <gmock/gmock.h>

#include "app/windows/ListRows.h"
#include "app/windows/NameFilter.h"

namespace {
using Found = std::vector<int>;

const QString Names = QStringList{
    "Orbit Yeti Rally",       // 0
    "STREET Racer",           // 1
    "Street Racer 2",         // 2
    "Zelda",                  // 3
    "",                       // 4: an entry without a name
    "Rally",                  // 5
    "Ολυμπιακοί Αγώνες",      // 6
    "tab\there",              // 7
    "Mario 64 Kart",          // 8
}.join(u'\n');
}  // namespace

TEST(NameFilter, EveryWordSomewhereInTheNameInAnyCase) {
    const TFoldedNames Folded(Names, 9);
    const struct {
        const char* Query;
        Found Rows;
    } Cases[] = {
        {"rally orbit", {0}},          // any order
        {"RALLY", {0, 5}},             // any case
        {"  rally   ", {0, 5}},        // blanks around and between
        {"ally\tyeti", {0}},           // a tab is a blank too
        {"rally zelda", {}},           // every word, not any
        {"rally rally", {0, 5}},       // a word twice is one word
        {"bit ye", {0}},               // words inside words
        {"a", {0, 1, 2, 3, 5, 7, 8}},  // Greek alpha is not a
        {"ΑΓΏΝΕΣ", {6}},               // folding, not lower case: the final ς is a σ
        {"αγωνες", {}},                // but no accent is dropped
        {"street racer 2", {2}},
        {"x", {}},
        {"mario 64", {8}},
        {"here", {7}},
        {"tab here", {7}},             // the name's tab is in it, the query's splits
    };
    for (const auto& C : Cases) {
        const QStringList Words = QueryWords(QString::fromUtf8(C.Query));
        EXPECT_THAT(Folded.Matching(Words), testing::ElementsAreArray(C.Rows)) << C.Query;
    }
}

TEST(NameFilter, ABlankQueryFindsEveryName) {
    for (const char* Query : {"", " ", "\t \n"}) {
        EXPECT_TRUE(QueryWords(Query).isEmpty()) << Query;
        EXPECT_EQ(TFoldedNames(Names, 9).Matching(QueryWords(Query)),
                  (Found{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    }
    EXPECT_TRUE(TFoldedNames("", 0).Matching({}).empty());
    EXPECT_TRUE(TFoldedNames("", 0).Matching({"a"}).empty());
}

// A word found across the end of one name and the start of the next finds neither.
TEST(NameFilter, NoMatchRunsFromOneNameIntoTheNext) {
    const TFoldedNames Folded("ab\ncd\nabcd", 3);
    EXPECT_EQ(Folded.Matching({"bc"}), Found{2});
    EXPECT_EQ(Folded.Matching({"b", "c"}), Found{2});
    EXPECT_EQ(Folded.Matching({"d"}), (Found{1, 2}));
}

TEST(ListRows, AFilteredListMapsItsRowsToTheWholeList) {
    TListRows Rows;
    Rows.Append("a\nb\nc\nd");
    const uint64_t Version = Rows.ListVersion();
    Rows.ShowOnly({1, 3});
    EXPECT_EQ(Rows.rowCount(), 2);
    EXPECT_EQ(Rows.Row(0), "b");
    EXPECT_EQ(Rows.Row(1), "d");
    EXPECT_EQ(Rows.Row(2), "");
    EXPECT_EQ(Rows.Entry(1), 3);
    EXPECT_EQ(Rows.Entry(2), -1);
    EXPECT_EQ(Rows.Entry(-1), -1);
    EXPECT_EQ(Rows.RowOf(3), 1);
    EXPECT_EQ(Rows.RowOf(2), -1);
    EXPECT_EQ(Rows.RowOf(4), -1);
    EXPECT_FALSE(Rows.index(2).isValid());
    EXPECT_EQ(Rows.EntryCount(), 4);
    EXPECT_EQ(Rows.ListVersion(), Version) << "the same list";

    // Entries the list does not have, or out of order, are left out.
    Rows.ShowOnly({-1, 0, 2, 2, 1, 4, 99});
    EXPECT_EQ(Rows.rowCount(), 2);
    EXPECT_EQ(Rows.Entry(1), 2);

    Rows.ShowAll();
    EXPECT_EQ(Rows.rowCount(), 4);
    EXPECT_EQ(Rows.Entry(3), 3);
    EXPECT_EQ(Rows.RowOf(2), 2);

    // More rows show the whole list again; a new list is a new version.
    Rows.ShowOnly({0});
    Rows.Append("e");
    EXPECT_EQ(Rows.rowCount(), 5);
    EXPECT_NE(Rows.ListVersion(), Version);
    Rows.Clear();
    EXPECT_EQ(Rows.rowCount(), 0);
    EXPECT_EQ(Rows.RowOf(0), -1);
}
