#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <string>

#include "platform/LoopbackFixture.h"

// A peer written by somebody else: socat connects to our listening socket and echoes every byte
// back; once we stop sending it closes its side.
TEST_F(LoopbackTest, ExchangesDataWithSocat) {
    const QString Socat = QStandardPaths::findExecutable("socat");
    ASSERT_FALSE(Socat.isEmpty()) << "socat is needed (scripts/install-deps installs it)";
    uint16_t Port;
    const SOCKET L = Listener(&Port);
    QProcess Peer;
    Peer.start(Socat, {"-T", "10", QString("TCP:127.0.0.1:%1").arg(TWinsock::ntohs(Port)), "PIPE"});
    ASSERT_TRUE(Peer.waitForStarted(5000));

    ASSERT_EQ(WaitEvent(L, FD_ACCEPT), 0);
    const SOCKET S = W.accept(L, nullptr, nullptr);
    ASSERT_NE(S, INVALID_SOCKET);
    Opened.push_back(S);
    ASSERT_EQ(W.WSAAsyncSelect(S, Log.Wnd(), WM_NOTIFY_TEST, AcceptedEvents), 0);

    std::string Text;
    for (int I = 0; I < 20000; ++I) Text += "line " + std::to_string(I) + "\n";
    size_t Sent = 0;
    std::string Echo;
    int WritesSeen = 0, ReadsSeen = 0;
    // Driven by the notifications only: each write notification sends until the socket is full,
    // each read notification reads until nothing is left; the last byte sent, we shut down.
    const auto Drive = [&] {
        if (Count(S, FD_WRITE) > WritesSeen) {
            WritesSeen = Count(S, FD_WRITE);
            for (int N;
                 Sent < Text.size() &&
                 (N = W.send(S, Text.data() + Sent,
                             static_cast<int>(std::min<size_t>(Text.size() - Sent, 8192)), 0)) > 0;)
                Sent += static_cast<size_t>(N);
            if (Sent == Text.size()) {
                EXPECT_EQ(W.shutdown(S, SD_SEND), 0);
            }
        }
        if (Count(S, FD_READ) > ReadsSeen || Count(S, FD_CLOSE) == 1) {
            ReadsSeen = Count(S, FD_READ);
            char Buf[4096];
            for (int N; (N = W.recv(S, Buf, sizeof Buf, 0)) > 0;)
                Echo.append(Buf, static_cast<size_t>(N));
        }
        return Count(S, FD_CLOSE) == 1;
    };
    ASSERT_TRUE(PumpUntil(Drive, 20000));
    EXPECT_EQ(Sent, Text.size());
    EXPECT_GT(ReadsSeen, 0);
    EXPECT_EQ(WSAGETSELECTERROR(Notes(S).back().lParam), 0);
    EXPECT_EQ(Echo.size(), Text.size());
    EXPECT_TRUE(Echo == Text);
    EXPECT_EQ(W.send(S, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAESHUTDOWN);

    if (Peer.state() != QProcess::NotRunning) Peer.waitForFinished(5000);
    EXPECT_EQ(Peer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Peer.exitCode(), 0);
}
