/*
 * Checks a wrapper around the socket library that makes chosen calls fail with a chosen error and
 * counts every call, failed or passed through. Fail arms one failure: the next call of that kind
 * returns the error, and later calls go to the wrapped library. With Always the failure repeats
 * until Heal. An installer makes the wrapper the library Winsock() returns, and puts back the
 * previous one when it leaves scope, so nested installers unwind in reverse.
 */
#include <gtest/gtest.h>

#include "platform/LoopbackFixture.h"
#include "support/FaultyWinsock.h"

TEST(FaultyWinsock, FailsChosenCallsTheChosenNumberOfTimesAndCounts) {
    TFaultyWinsock Faulty;
    TWinsockInstaller Installed(Faulty);
    TWinsock& W = Winsock();
    ASSERT_EQ(&W, &Faulty);

    WSADATA Data;
    Faulty.Fail(TWinsockCall::WSAStartup, WSASYSNOTREADY);
    EXPECT_EQ(W.WSAStartup(MakeWord(1, 1), &Data), WSASYSNOTREADY);
    // The armed failure was used up by the first call, so this one reaches the wrapped library,
    // and the count includes both calls.
    ASSERT_EQ(W.WSAStartup(MakeWord(1, 1), &Data), 0);
    EXPECT_EQ(Faulty.Calls(TWinsockCall::WSAStartup), 2);

    const SOCKET S = W.socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(S, INVALID_SOCKET);
    // A close that would block once, then goes through to the real library.
    Faulty.Fail(TWinsockCall::closesocket, WSAEWOULDBLOCK);
    EXPECT_EQ(W.closesocket(S), SOCKET_ERROR);
    EXPECT_EQ(W.WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_EQ(W.closesocket(S), 0);
    EXPECT_EQ(Faulty.Calls(TWinsockCall::closesocket), 2);

    // With Always the failure stays armed across calls until Heal clears it.
    Faulty.Fail(TWinsockCall::socket, WSAEMFILE, TFaultyWinsock::Always);
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(W.socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
        EXPECT_EQ(W.WSAGetLastError(), WSAEMFILE);
    }
    Faulty.Heal(TWinsockCall::socket);
    const SOCKET T = W.socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(T, INVALID_SOCKET);
    EXPECT_EQ(W.closesocket(T), 0);

    Faulty.Fail(TWinsockCall::getservbyname, WSANO_DATA);
    EXPECT_EQ(W.getservbyname("http", "tcp"), nullptr);
    EXPECT_NE(W.getservbyname("http", "tcp"), nullptr);
    Faulty.Fail(TWinsockCall::inet_addr, WSAEINVAL);
    EXPECT_EQ(W.inet_addr("1.2.3.4"), INADDR_NONE);
    // After its single failure the wrapper answers exactly as the library it wraps, reached
    // through Inner.
    EXPECT_EQ(W.inet_addr("1.2.3.4"), Faulty.Inner().inet_addr("1.2.3.4"));
    Faulty.Fail(TWinsockCall::WSAAsyncGetHostByName, WSAENOBUFS);
    char Buf[MAXGETHOSTSTRUCT];
    EXPECT_EQ(W.WSAAsyncGetHostByName(reinterpret_cast<HWND>(1), WM_USER + 2, "localhost", Buf,
                                      sizeof Buf),
              nullptr);
    EXPECT_EQ(W.WSAGetLastError(), WSAENOBUFS);

    EXPECT_EQ(W.WSACleanup(), 0);
    EXPECT_EQ(Faulty.Calls(TWinsockCall::WSACleanup), 1);
    Faulty.ResetCounts();
    EXPECT_EQ(Faulty.Calls(TWinsockCall::socket), 0);
}

TEST(FaultyWinsock, InstallerPutsThePreviousLibraryBack) {
    TWinsock* Before = &Winsock();
    {
        TFaultyWinsock Outer;
        TWinsockInstaller First(Outer);
        TFaultyWinsock Inner;
        EXPECT_EQ(&Inner.Inner(), &Outer) << "wraps whatever is installed";
        // Destroyed before First, this installer puts Outer back, and First then restores the
        // library seen before the block.
        TWinsockInstaller Second(Inner);
        EXPECT_EQ(&Winsock(), &Inner);
        WSADATA Data;
        ASSERT_EQ(Winsock().WSAStartup(MakeWord(1, 1), &Data), 0);
        // The start-up made through Inner reached Outer, which counted it.
        EXPECT_EQ(Outer.Calls(TWinsockCall::WSAStartup), 1);
        EXPECT_EQ(Winsock().WSACleanup(), 0);
    }
    EXPECT_EQ(&Winsock(), Before);
}

TEST_F(LoopbackTest, FaultySendWouldBlockStillLeavesTheConnectionUsable) {
    SOCKET C, S;
    ConnectedPair(&C, &S);
    // The wrapper wraps the fixture's library directly and is not installed, so only calls made
    // through Faulty can fail.
    TFaultyWinsock Faulty(&W);
    Faulty.Fail(TWinsockCall::send, WSAEWOULDBLOCK);
    EXPECT_EQ(Faulty.send(C, "abc", 3, 0), SOCKET_ERROR);
    EXPECT_EQ(Faulty.WSAGetLastError(), WSAEWOULDBLOCK);
    // The faked failure left the socket usable: the next send goes through, and the peer gets its
    // read notice with no error.
    EXPECT_EQ(Faulty.send(C, "abc", 3, 0), 3);
    EXPECT_EQ(WaitEvent(S, FD_READ), 0);
}
