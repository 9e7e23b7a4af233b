// The component's life: library start-up and clean-up, its window, its owner.
#include <gtest/gtest.h>

#include "SocketTestKit.h"
#include "net/WinsockLibrary.h"
#include "support/FaultyWinsock.h"

// Start-up is counted by components, so no component may be left over from another test, or the
// counts here would shift.
TEST(WSocketLife, LibraryStartsOnceAndIsReleasedWithTheLastComponent) {
    ASSERT_EQ(SocketComponentCount(), 0);
    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);
    auto* First = new TWSocket;
    auto* Second = new TWSocket;
    // Two components cause only one WSAStartup.
    EXPECT_EQ(Faulty.Calls(TWinsockCall::WSAStartup), 1);
    EXPECT_TRUE(WinsockStarted());
    delete First;
    EXPECT_EQ(Faulty.Calls(TWinsockCall::WSACleanup), 0);
    delete Second;
    // Clean-up happens only when the last component goes.
    EXPECT_EQ(Faulty.Calls(TWinsockCall::WSACleanup), 1);
    EXPECT_FALSE(WinsockStarted());

    // The next component starts it again.
    TWSocket Third;
    // Starting again counts as a second call on the same fake library.
    EXPECT_EQ(Faulty.Calls(TWinsockCall::WSAStartup), 2);
}

// A refused WSAStartup makes the constructor throw. It leaves the count at zero, and the next
// component starts the library normally.
TEST(WSocketLife, RefusedStartUpRaisesAndLeavesNothingCounted) {
    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);
    Faulty.Fail(TWinsockCall::WSAStartup, WSASYSNOTREADY);
    try {
        TWSocket Socket;
        ADD_FAILURE() << "no exception";
    } catch (const ESocketException& E) {
        // 10091 is the WSASYSNOTREADY code that the fake was told to give.
        EXPECT_EQ(E.Message(), "wsock32.dll: WSAStartup error #10091");
    }
    EXPECT_EQ(SocketComponentCount(), 0);
    EXPECT_FALSE(WinsockStarted());
    TWSocket Socket;
    EXPECT_TRUE(WinsockStarted());
}

TEST(WSocketLife, EachComponentHasItsOwnWindowCarryingIt) {
    TWSocket A, B;
    ASSERT_NE(A.WindowHandle(), nullptr);
    ASSERT_NE(B.WindowHandle(), nullptr);
    EXPECT_NE(A.WindowHandle(), B.WindowHandle());
    // The window's first extra slot holds the component's address.
    EXPECT_EQ(GetWindowLongA(A.WindowHandle(), 0), reinterpret_cast<LONG_PTR>(&A));
    WNDCLASSA Class;
    EXPECT_TRUE(GetClassInfoA(HInstance, "XSocketWindowClass", &Class));
    // Other messages go to the default procedure.
    const MSG Other{A.WindowHandle(), WM_USER + 7, 0, 0, 0};
    // A message the component does not handle yields 0 from the default window procedure.
    EXPECT_EQ(DispatchMessageA(&Other), 0);
}

TEST(WSocketLife, OwnerFreesItsSockets) {
    auto* Owner = new TComponent;
    auto* Socket = new TWSocket(Owner);
    std::vector<int> Done;
    Socket->OnDnsLookupDone = [&](TObject*, uint16_t Error) { Done.push_back(Error); };
    Socket->DnsLookup("localhost");
    delete Owner;  // cancels the lookup without telling
    EXPECT_TRUE(Done.empty());
    EXPECT_EQ(SocketComponentCount(), 0);
}

TEST(WSocketLife, FreedOnItsOwnItTellsOfTheCancelledLookup) {
    auto* Socket = new TWSocket;
    std::vector<int> Done;
    Socket->OnDnsLookupDone = [&](TObject*, uint16_t Error) { Done.push_back(Error); };
    Socket->DnsLookup("localhost");
    delete Socket;
    // Deleting the component reports the cancelled lookup as 10004 (interrupted call).
    EXPECT_EQ(Done, std::vector<int>{10004});
}

// A connect refused inside the library raises with the call's name and 10061, and LastError keeps
// the code.
TEST(WSocketLife, ConnectFailureReportsTheLibraryCall) {
    TFaultyWinsock Faulty;
    TWinsockInstaller Install(Faulty);
    Faulty.Fail(TWinsockCall::connect, WSAECONNREFUSED);
    TWSocket Socket;
    Socket.SetAddr("127.0.0.1");
    Socket.SetPort("1");
    try {
        Socket.Connect();
        ADD_FAILURE() << "no exception";
    } catch (const ESocketException& E) {
        EXPECT_EQ(E.Message(), "Error 10061 in function Connect\r\nConnection refused");
    }
    EXPECT_EQ(Socket.LastError(), 10061);

    int Errors = 0;
    Socket.OnError = [&](TObject*) { ++Errors; };
    Socket.Close();
    // Close clears the assigned flags, so the address and port are set again before the retry.
    Socket.SetAddr("127.0.0.1");
    Socket.SetPort("1");
    Faulty.Fail(TWinsockCall::connect, WSAECONNREFUSED);
    EXPECT_NO_THROW(Socket.Connect());
    // With OnError set, the same refusal reaches the handler once instead of being thrown.
    EXPECT_EQ(Errors, 1);
}
