// A body past 2^31 bytes, streamed from a local peer and thrown away as it comes: no file on
// disk, but every count on the way must hold it exactly.
#include "BigBodyPeer.h"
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
