/*
 * Tests the stream helpers: SplitLines and ParseDecimal against tables of inputs, TFileStream's
 * create, read and error messages and its refusal to create through a link, TMemoryStream's zero
 * fill past the end and its bounded reservation, and TStringList loading from a stream's current
 * position.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "core/Decimal.h"
#include "core/Exception.h"
#include "core/Streams.h"

// Each of CRLF, CR and LF ends a line, and a final line end adds no empty line. In "a\n\rb" the LF
// and CR are two separate ends, giving an empty middle line. A zero byte ends the text, so "\0x"
// yields no lines.
TEST(SplitLines, EveryLineEndAndTheZeroByte) {
    struct Case {
        std::string Text;
        std::vector<std::string> Lines;
    } Cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {std::string("ab\0cd\n", 6), {"ab"}},
        {std::string("\0x", 2), {}},
    };
    for (const auto& C : Cases) EXPECT_EQ(SplitLines(C.Text), C.Lines) << C.Text;
}

// Digits are read after spaces only (a tab stops the scan) and up to the first non-digit, and a
// sign is not accepted. The value wraps modulo 2^32: 4294967296 gives 0, 4294967295 gives -1, and
// 2147483648 gives INT32_MIN.
TEST(ParseDecimal, DigitsAfterSpacesWrappingAt32Bits) {
    struct Case {
        const char* Text;
        int32_t Value;
    } Cases[] = {
        {"80", 80},         {"  443x", 443},
        {"8a", 8},          {"", 0},
        {"-5", 0},          {"\t5", 0},
        {"70000", 70000},   {"4294967296", 0},
        {"4294967295", -1}, {"2147483648", INT32_MIN},
    };
    for (const auto& C : Cases) EXPECT_EQ(ParseDecimal(C.Text), C.Value) << C.Text;
}

TEST(FileStream, CreateWriteReadAndTheTwoErrors) {
    const std::string Name = testing::TempDir() + "kv_stream_test.bin";
    {
        TFileStream Out(Name, fmCreate);
        Out.WriteBuffer("hello", 5);
        EXPECT_EQ(Out.Size(), 5);
    }
    {
        TFileStream In(Name, fmOpenRead);
        EXPECT_EQ(In.ReadAll(), "hello");
    }
    std::remove(Name.c_str());
    // Each failure throws an Exception whose message names the path: "Cannot open file" for a
    // missing file, "Cannot create file" when its directory does not exist.
    try {
        TFileStream In(Name, fmOpenRead);
        FAIL();
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Cannot open file " + Name);
    }
    const std::string Bad = testing::TempDir() + "no/such/dir/x";
    try {
        TFileStream Out(Bad, fmCreate);
        FAIL();
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Cannot create file " + Bad);
    }
}

TEST(FileStream, AFailedWriteIsReportedByTheWriteNotLostAtClose) {
    // Opening /dev/full succeeds but every write to it fails, so the exception must come from
    // WriteBuffer itself.
    TFileStream Full("/dev/full", fmOpenReadWrite);
    EXPECT_THROW(Full.WriteBuffer("x", 1), Exception);
}

TEST(MemoryStream, SeekPastEndThenWriteFillsWithZeros) {
    TMemoryStream M;
    M.WriteBuffer("abc", 3);
    // Seeking to 5 past a size of 3 and writing one byte leaves bytes 3 and 4 zero, for a size of
    // 6.
    M.Seek(5, soBeginning);
    M.WriteBuffer("z", 1);
    EXPECT_EQ(M.Data(), std::string("abc\0\0z", 6));
    M.SetPosition(1);
    char Buf[10];
    // From position 1, five of the six bytes remain; the next read is at the end and returns 0.
    EXPECT_EQ(M.Read(Buf, 10), 5);
    EXPECT_EQ(M.Read(Buf, 10), 0);
}

// An announced length makes room once, but an absurd one (from a peer) costs no more than the cap,
// and the room taken changes nothing of what is written or read.
TEST(MemoryStream, ExpectMakesBoundedRoomAndChangesNoContent) {
    TMemoryStream M;
    M.WriteBuffer("ab", 2);
    // 2^50 is far past MaxExpected, so the reservation stops at the cap; the capacity lands
    // between the cap and twice it.
    M.Expect(int64_t{1} << 50);
    EXPECT_GE(M.Data().capacity(), size_t{TMemoryStream::MaxExpected});
    EXPECT_LT(M.Data().capacity(), size_t{2 * TMemoryStream::MaxExpected});
    // A negative length reserves nothing and is ignored.
    M.Expect(-5);
    M.WriteBuffer("cd", 2);
    EXPECT_EQ(M.Data(), "abcd");
    EXPECT_EQ(M.Size(), 4);
}

// A body of megabytes written in receive-sized pieces, with its length announced or not (the room
// made ahead of the writes, or the string's own growth), reads back byte for byte.
TEST(MemoryStream, ABodyOfMegabytesReadsBackWhole) {
    std::string Body(5u << 20, '\0');
    // The bytes depend on both the index and its 4096-byte block, so a misplaced piece would not
    // read back equal.
    for (size_t I = 0; I < Body.size(); ++I) Body[I] = static_cast<char>(I * 131 + I / 4096);
    for (const int64_t Announced : {int64_t{0}, static_cast<int64_t>(Body.size())}) {
        TMemoryStream M;
        M.Expect(Announced);
        for (size_t At = 0; At < Body.size(); At += 8191)
            M.WriteBuffer(Body.data() + At,
                          static_cast<int64_t>(std::min<size_t>(8191, Body.size() - At)));
        EXPECT_TRUE(M.Data() == Body) << "announced " << Announced;
    }
}

TEST(StringList, LoadFromStreamReadsFromThePosition) {
    TMemoryStream M;
    M.WriteBuffer("skip\r\none\ntwo", 13);
    // Position 6 skips "skip\r\n". Loading replaces the earlier "old" item rather than appending
    // to it.
    M.SetPosition(6);
    TStringList L;
    L.Add("old");
    L.LoadFromStream(M);
    ASSERT_EQ(L.Count(), 2);
    EXPECT_EQ(L[0], "one");
    EXPECT_EQ(L[1], "two");
    L.Insert(1, "mid");
    L.Delete(0);
    EXPECT_EQ(L.Items(), (std::vector<std::string>{"mid", "two"}));
    // Deleting index 5 of a two-item list throws.
    EXPECT_THROW(L.Delete(5), Exception);
}

TEST(FileStream, CreatingANewFileNeverFollowsALink) {
    // The process id in the directory name keeps concurrent runs apart.
    const std::string Dir = testing::TempDir() + "kv-create-new-" + std::to_string(getpid());
    std::filesystem::create_directories(Dir);
    const std::string Target = Dir + "/precious.txt", Link = Dir + "/doc.htm";
    { TFileStream(Target, fmCreate).WriteBuffer("untouched", 9); }
    std::filesystem::create_symlink(Target, Link);
    try {
        // fmCreateNew on a path that is a symlink must fail rather than write through to the
        // target.
        TFileStream Stream(Link, fmCreateNew);
        ADD_FAILURE() << "created through a link";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "Cannot create file " + Link);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(Link));  // left as it was found
    EXPECT_EQ(TFileStream(Target, fmOpenRead).ReadAll(), "untouched");
    std::filesystem::remove(Link);
    { TFileStream(Link, fmCreateNew).WriteBuffer("new", 3); }
    EXPECT_EQ(TFileStream(Link, fmOpenRead).ReadAll(), "new");
    // A file made by fmCreateNew gets owner read and write only.
    EXPECT_EQ(std::filesystem::status(Link).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::remove_all(Dir);
}
