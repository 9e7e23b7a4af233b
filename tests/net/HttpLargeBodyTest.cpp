// A body past 2^31 bytes, streamed from a local peer and thrown away as it comes: no file on
// disk, but every count on the way must hold it exactly.
#include "support/BigBodyPeer.h"
#include "HttpFixture.h"
#include "net/WSocket.h"

namespace {

constexpr int64_t BodyBytes = (int64_t{1} << 31) + 12345;

// Takes every byte and keeps none.
class TDiscardStream : public TStream {
public:
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t Count) override {
        FSize += Count;
        return Count;
    }
    int64_t Seek(int64_t, TSeekOrigin) override { return FSize; }

private:
    int64_t FSize = 0;
};

}  // namespace

TEST(HttpLargeBody, ABodyPast2GiBIsCountedExactly) {
    const std::string Header =
        "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(BodyBytes) + "\r\n\r\n";
    TBigBodyPeer Peer(Header, BodyBytes);
    ASSERT_NE(Peer.Port(), 0);
    THttpCli Http;
    TDiscardStream Sink;
    Http.SetRcvdStream(&Sink);
    Http.SetURL("http://127.0.0.1:" + std::to_string(Peer.Port()) + "/huge.bin");
    int64_t SocketCount = -1;
    // The socket's count goes with its connection; it is read while that still stands.
    Http.OnDocEnd = [&](TObject*) { SocketCount = Http.CtrlSocket().ReadCount(); };
    EXPECT_EQ(GetFailure(Http), "");
    EXPECT_EQ(Http.ContentLength(), BodyBytes);
    EXPECT_EQ(Http.RcvdCount(), BodyBytes);
    EXPECT_EQ(Sink.Size(), BodyBytes);
    EXPECT_EQ(SocketCount, BodyBytes + static_cast<int64_t>(Header.size()));
}

TEST(HttpLargeBody, ABodyPastTheCapEndsTheRequestWithoutTakingIt) {
    constexpr int64_t Cap = 1024 * 1024;
    const struct {
        const char* What;
        std::string Header;
        int64_t Body;
    } Cases[] = {
        {"announced too long", "HTTP/1.0 200 OK\r\nContent-Length: 1048577\r\n\r\n", 1048577},
        {"sent without end", "HTTP/1.0 200 OK\r\n\r\n", int64_t{1} << 40},
    };
    for (const auto& C : Cases) {
        TBigBodyPeer Peer(C.Header, C.Body);
        ASSERT_NE(Peer.Port(), 0);
        THttpCli Http;
        Http.SetMaxBodySize(Cap);
        TDiscardStream Sink;
        Http.SetRcvdStream(&Sink);
        Http.SetURL("http://127.0.0.1:" + std::to_string(Peer.Port()) + "/endless");
        EXPECT_EQ(GetFailure(Http), "404 Document too large (more than 1 MiB)") << C.What;
        EXPECT_LE(Http.RcvdCount(), Cap) << C.What;
        EXPECT_EQ(Sink.Size(), Http.RcvdCount()) << C.What;
    }
}
