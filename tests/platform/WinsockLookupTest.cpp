/*
 * Tests asynchronous host lookup in two ways: through WSAAsyncGetHostByName on the fixture's W,
 * and through a THostLookups object given a resolver the test controls. A finished lookup leaves a
 * HOSTENT in the caller's buffer and posts WM_LOOKUP_DONE. That message carries the task handle as
 * wParam, and the error and needed size packed in lParam. The LookupTest fixture fills Buf with a
 * sentinel byte so a test can prove nothing was written, and WaitDone pumps messages until the
 * task's reply arrives. A TGate resolver holds tasks pending, so cancellation, fresh handles and a
 * lookups object dying before its thread are tested without races.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/HostEntry.h"
#include "platform/HostLookups.h"
#include "platform/LoopbackFixture.h"

namespace {
// WaitDone finds a reply by this message id together with the task handle in wParam.
constexpr UINT WM_LOOKUP_DONE = WM_USER + 2;

// Copies the I-th address out with memcpy, since h_addr_list entries are char pointers with no
// alignment promise.
uint32_t AddressAt(const HOSTENT* H, int I) {
    uint32_t A;
    std::memcpy(&A, H->h_addr_list[I], 4);
    return A;
}

// True when P points into [Buf, Buf + Len); used to prove the HOSTENT's pointers all land inside
// the caller's buffer.
bool Inside(const void* P, const char* Buf, size_t Len) {
    const char* C = static_cast<const char*>(P);
    return C >= Buf && C < Buf + Len;
}

// A resolver that answers only once the test opens it, so a task can be caught while pending.
struct TGate {
    std::mutex Lock;
    std::condition_variable Opened;
    bool Open = false;
    std::atomic<int> Answered{0};

    // Open is set under the lock before notifying, so a resolver that has not yet begun waiting
    // still sees it and never blocks.
    void Release() {
        std::lock_guard Guard(Lock);
        Open = true;
        Opened.notify_all();
    }
};

// Each call blocks until Release, then reports Answer and echoes Name as the canonical name; the
// lambda holds its own shared_ptr, so the gate lives as long as any thread still running the
// resolver.
THostLookups::TResolver GatedResolver(std::shared_ptr<TGate> Gate, std::vector<uint32_t> Answer) {
    return [Gate, Answer](const std::string& Name, std::vector<uint32_t>* Addresses,
                          std::string* Canonical) {
        std::unique_lock Guard(Gate->Lock);
        Gate->Opened.wait(Guard, [&] { return Gate->Open; });
        *Addresses = Answer;
        *Canonical = Name;
        ++Gate->Answered;
        return Posix::TLookup::Found;
    };
}

struct LookupTest : LoopbackTest {
    // Aligned for HOSTENT so the reply can be read in place through a reinterpret_cast, and at
    // least MAXGETHOSTSTRUCT bytes, the Winsock bound for a full host entry.
    alignas(HOSTENT) char Buf[MAXGETHOSTSTRUCT + 1];
    void SetUp() override {
        LoopbackTest::SetUp();
        // Refilled before every test; Untouched compares every byte of Buf with this fill.
        std::memset(Buf, 0xAB, sizeof Buf);
    }
    // The completion message for Task: its lParam, or -1 when none came.
    LPARAM WaitDone(HANDLE Task) {
        const WPARAM Id = reinterpret_cast<WPARAM>(Task);
        PumpUntil([&] { return !Log.For(WM_LOOKUP_DONE, Id).empty(); });
        const auto Done = Log.For(WM_LOOKUP_DONE, Id);
        return Done.empty() ? -1 : Done.front().lParam;
    }
    bool Untouched() const {
        for (char C : Buf)
            if (C != static_cast<char>(0xAB)) return false;
        return true;
    }
};
}  // namespace

TEST_F(LookupTest, LocalhostResolvesIntoTheCallersBuffer) {
    HANDLE Task = W.WSAAsyncGetHostByName(Log.Wnd(), WM_LOOKUP_DONE, "localhost", Buf, sizeof Buf);
    ASSERT_NE(Task, nullptr);
    const LPARAM Done = WaitDone(Task);
    ASSERT_NE(Done, -1);
    EXPECT_EQ(WSAGETASYNCERROR(Done), 0);

    // The whole entry is built inside Buf: the name, the alias list and the address list must all
    // point back into it.
    const HOSTENT* H = reinterpret_cast<const HOSTENT*>(Buf);
    EXPECT_EQ(H->h_addrtype, AF_INET);
    EXPECT_EQ(H->h_length, 4);
    ASSERT_TRUE(Inside(H->h_name, Buf, sizeof Buf));
    EXPECT_GT(std::strlen(H->h_name), 0u);
    ASSERT_TRUE(Inside(H->h_aliases, Buf, sizeof Buf));
    EXPECT_EQ(H->h_aliases[0], nullptr);
    ASSERT_TRUE(Inside(H->h_addr_list, Buf, sizeof Buf));
    ASSERT_NE(H->h_addr_list[0], nullptr);
    // The first address must be loopback; the loop walks the list to its null terminator, checking
    // each entry lies in Buf and no address repeats.
    EXPECT_EQ(AddressAt(H, 0), W.inet_addr("127.0.0.1"));
    std::set<uint32_t> Seen;
    for (int I = 0; H->h_addr_list[I]; ++I) {
        EXPECT_TRUE(Inside(H->h_addr_list[I], Buf, sizeof Buf));
        EXPECT_TRUE(Seen.insert(AddressAt(H, I)).second) << "no address twice";
    }

    // A finished task can no longer be cancelled.
    EXPECT_EQ(W.WSACancelAsyncRequest(Task), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEINVAL);
}

TEST_F(LookupTest, UnknownNameFailsWithHostNotFoundAndLeavesTheBuffer) {
    HANDLE Task =
        W.WSAAsyncGetHostByName(Log.Wnd(), WM_LOOKUP_DONE, "no-such-host.invalid", Buf, sizeof Buf);
    ASSERT_NE(Task, nullptr);
    const LPARAM Done = WaitDone(Task);
    ASSERT_NE(Done, -1);
    // The error sits in the high word of lParam; since nothing was written, Buf still holds only
    // the fill.
    EXPECT_EQ(WSAGETASYNCERROR(Done), WSAHOST_NOT_FOUND);
    EXPECT_TRUE(Untouched());
}

TEST_F(LookupTest, TooSmallBufferFailsWithNoBuffersAndTheSizeNeeded) {
    HANDLE Task = W.WSAAsyncGetHostByName(Log.Wnd(), WM_LOOKUP_DONE, "localhost", Buf, 24);
    ASSERT_NE(Task, nullptr);
    const LPARAM Done = WaitDone(Task);
    ASSERT_NE(Done, -1);
    EXPECT_EQ(WSAGETASYNCERROR(Done), WSAENOBUFS);
    // The low word of lParam carries the buffer size the entry needed, which must exceed the 24
    // bytes offered.
    EXPECT_GT(Done & 0xFFFF, 24);
    EXPECT_TRUE(Untouched());
}

TEST_F(LookupTest, CancelOfUnknownTaskFails) {
    // A handle no call returned is refused with WSAEINVAL; a null name fails before any task
    // exists, giving a null handle and WSAEFAULT.
    EXPECT_EQ(W.WSACancelAsyncRequest(reinterpret_cast<HANDLE>(0x12345)), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(W.WSAAsyncGetHostByName(Log.Wnd(), WM_LOOKUP_DONE, nullptr, Buf, sizeof Buf),
              nullptr);
    EXPECT_EQ(W.WSAGetLastError(), WSAEFAULT);
}

TEST_F(LookupTest, CancelledTaskPostsNothingEvenWhenItsThreadFinishesLater) {
    auto Gate = std::make_shared<TGate>();
    THostLookups Lookups(GatedResolver(Gate, {W.inet_addr("10.0.0.1")}));
    int Error = 0;
    HANDLE Task = Lookups.Start(Log.Wnd(), WM_LOOKUP_DONE, "gated", Buf, sizeof Buf, &Error);
    ASSERT_NE(Task, nullptr);
    // The task is still blocked in the resolver, so the first Cancel succeeds and the repeat must
    // fail.
    EXPECT_TRUE(Lookups.Cancel(Task));
    EXPECT_FALSE(Lookups.Cancel(Task)) << "cancelled once only";

    Gate->Release();
    // Answered reaching 1 shows the thread got its answer after the cancel; the 50 ms pump then
    // gives any late post time to arrive before checking that none came.
    ASSERT_TRUE(PumpUntil([&] { return Gate->Answered == 1; }));
    PumpFor(50);
    EXPECT_TRUE(Log.Messages().empty());
    EXPECT_TRUE(Untouched());
}

TEST_F(LookupTest, TasksHaveFreshHandlesAndKeepTheResolversOrder) {
    auto Gate = std::make_shared<TGate>();
    const std::vector<uint32_t> Answer = {W.inet_addr("10.0.0.3"), W.inet_addr("10.0.0.1"),
                                          W.inet_addr("10.0.0.2")};
    THostLookups Lookups(GatedResolver(Gate, Answer));
    int Error = 0;
    // First is cancelled while blocked and Second must get a different handle, or a late reply for
    // First could pass for Second; both threads wait on one gate, so Release wakes them together.
    HANDLE First = Lookups.Start(Log.Wnd(), WM_LOOKUP_DONE, "first", Buf, sizeof Buf, &Error);
    ASSERT_TRUE(Lookups.Cancel(First));
    HANDLE Second = Lookups.Start(Log.Wnd(), WM_LOOKUP_DONE, "second", Buf, sizeof Buf, &Error);
    EXPECT_NE(First, Second);
    Gate->Release();

    const LPARAM Done = WaitDone(Second);
    ASSERT_NE(Done, -1);
    EXPECT_EQ(WSAGETASYNCERROR(Done), 0);
    const HOSTENT* H = reinterpret_cast<const HOSTENT*>(Buf);
    // The gated resolver echoes the looked-up name as the canonical one.
    EXPECT_STREQ(H->h_name, "second");
    for (size_t I = 0; I < Answer.size(); ++I)
        EXPECT_EQ(AddressAt(H, static_cast<int>(I)), Answer[I]);
    EXPECT_EQ(H->h_addr_list[3], nullptr);
    // Exactly one message: the cancelled First posted nothing though its thread also finished.
    EXPECT_EQ(Log.Messages().size(), 1u);
}

TEST_F(LookupTest, ThreadOutlivingItsLookupsObjectIsHarmless) {
    auto Gate = std::make_shared<TGate>();
    {
        // Lookups is destroyed at the end of this block while its task still waits on the gate;
        // the later answer must neither post nor write Buf.
        THostLookups Lookups(GatedResolver(Gate, {W.inet_addr("10.0.0.1")}));
        int Error = 0;
        ASSERT_NE(Lookups.Start(Log.Wnd(), WM_LOOKUP_DONE, "late", Buf, sizeof Buf, &Error),
                  nullptr);
    }
    Gate->Release();
    ASSERT_TRUE(PumpUntil([&] { return Gate->Answered == 1; }));
    PumpFor(50);
    EXPECT_TRUE(Log.Messages().empty());
    EXPECT_TRUE(Untouched());
}

// A write of exactly HostEntrySize bytes must succeed at each start offset 0 to 7, so the size has
// to include room for aligning the entry; Storage has 16 spare bytes so every offset still has
// Size bytes.
TEST(HostEntry, WrittenOnlyWhenItFitsAtAnyAlignment) {
    const std::vector<uint32_t> Addresses = {0x0100007F, 0x0200007F};
    const std::string Name = "example.test";
    const size_t Size = HostEntrySize(Name, Addresses);
    std::vector<char> Storage(Size + 16);
    for (size_t Offset = 0; Offset < 8; ++Offset) {
        char* At = Storage.data() + Offset;
        std::fill(Storage.begin(), Storage.end(), '\x5A');
        // This limit is too small for the entry, and the refusal must leave even the first byte at
        // the refill value.
        EXPECT_FALSE(WriteHostEntry(At, sizeof(HOSTENT) + 8, Name, Addresses));
        EXPECT_EQ(Storage[Offset], '\x5A') << "nothing written when it does not fit";
        ASSERT_TRUE(WriteHostEntry(At, Size, Name, Addresses)) << Offset;
        HOSTENT H;
        // At can be misaligned for HOSTENT, so the header and pointer list are copied out with
        // memcpy rather than read through a cast.
        std::memcpy(&H, At, sizeof H);
        char* Names = H.h_name;
        EXPECT_EQ(std::string(Names), Name);
        char* List[3];
        std::memcpy(List, H.h_addr_list, sizeof List);
        EXPECT_EQ(List[2], nullptr);
        uint32_t Second;
        std::memcpy(&Second, List[1], 4);
        EXPECT_EQ(Second, Addresses[1]);
        // The name and its terminator must end within Size bytes of At.
        EXPECT_LE(Names + Name.size() + 1, At + Size);
    }
}
