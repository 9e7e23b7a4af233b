/*
 * Checks TBuffer as one fixed chunk: writes stop at capacity, reads take from the front, and a
 * fully drained chunk resets both positions to zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/WSockbuf.h"

namespace {
std::string Unread(const TBuffer& B) {
    int32_t Len;
    const char* P = B.Peek(Len);
    // Peek gives null when nothing is unread, so an empty string stands for an empty buffer.
    return P ? std::string(P, static_cast<size_t>(Len)) : std::string();
}
}  // namespace

TEST(TBuffer, WritesUpToCapacityAndTakesFromTheFront) {
    TBuffer B(8);
    EXPECT_EQ(B.Write("abcde", 5), 5);
    // Capacity 8 minus the 5 already written leaves room for 3.
    EXPECT_EQ(B.Write("fghij", 5), 3);  // only what fits
    EXPECT_EQ(B.Write("x", 1), 0);
    EXPECT_EQ(Unread(B), "abcdefgh");
    EXPECT_EQ(B.Remove(3), 3);
    EXPECT_EQ(Unread(B), "defgh");
    EXPECT_EQ(B.ReadPos(), 3);
    EXPECT_EQ(B.Write("x", 1), 0);  // the front is not reclaimed while bytes are unread
}

TEST(TBuffer, DrainedChunkStartsOverAndIsReusable) {
    TBuffer B(4);
    B.Write("abcd", 4);
    EXPECT_EQ(B.Remove(10), 4);  // never more than is unread
    EXPECT_EQ(B.ReadPos(), 0);
    EXPECT_EQ(B.WritePos(), 0);
    int32_t Len = -1;
    EXPECT_EQ(B.Peek(Len), nullptr);
    EXPECT_EQ(Len, 0);
    EXPECT_EQ(B.Remove(1), 0);
    EXPECT_EQ(B.Write("wxyz", 4), 4);
    EXPECT_EQ(Unread(B), "wxyz");
}

TEST(TBuffer, CapacityDefaultsAndKeepsUnreadBytes) {
    TBuffer B(0);
    EXPECT_EQ(B.Capacity(), 1514);
    TBuffer C(-5);
    EXPECT_EQ(C.Capacity(), 1514);
    B.Write("abc", 3);
    B.Remove(1);
    B.SetCapacity(4000);
    EXPECT_EQ(B.Capacity(), 4000);
    EXPECT_EQ(Unread(B), "bc");
    // Capacity 4000 minus write position 3 gives 3997; the byte removed from the front is not
    // given back.
    EXPECT_EQ(B.Write(std::string(4000, 'z').data(), 4000), 3997);
}
