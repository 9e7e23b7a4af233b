#include <gtest/gtest.h>

#include "app/windows/ListBox.h"

namespace {
QStringList Rows(const TListBox& Box) {
    QStringList R;
    for (int I = 0; I < Box.count(); ++I) R << Box.Text(I);
    return R;
}
}  // namespace

// Rows go in as a whole text, a list or one at a time, and read back the same however they came.
TEST(ListBox, RowsAppendedInAnyWayReadBackInOrder) {
    TListBox Box(13, nullptr);
    Box.addLines("Racer\n\nSums");  // an empty line is an empty row
    Box.addItem("");
    Box.addItems({"Golf", "Tennis"});
    Box.addItems({});
    Box.addLines("Last");
    EXPECT_EQ(Rows(Box), (QStringList{"Racer", "", "Sums", "", "Golf", "Tennis", "Last"}));
    EXPECT_EQ(Box.Text(7), "");
    EXPECT_EQ(Box.Text(-1), "");
    EXPECT_FALSE(Box.model()->index(7, 0).isValid());
    EXPECT_FALSE(Box.model()->index(0, 1).isValid());
    EXPECT_EQ(Box.model()->data(Box.model()->index(2, 0)).toString(), "Sums");

    Box.clear();
    EXPECT_EQ(Box.count(), 0);
    Box.addItem("Again");
    EXPECT_EQ(Rows(Box), QStringList{"Again"});
}
