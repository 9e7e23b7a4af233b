#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/Windows.h"
#include "support/EventWatch.h"
#include "support/RecordingDesktop.h"

namespace {
std::vector<UINT> Seen;
bool ThrowOn2 = false;
QEventLoop* QuitOnMessage = nullptr;

LRESULT RecordingProc(HWND, UINT Msg, WPARAM, LPARAM) {
    Seen.push_back(Msg);
    if (QuitOnMessage) QuitOnMessage->quit();
    if (ThrowOn2 && Msg == 2) throw std::runtime_error("boom");
    return 0;
}

// Turns only Qt's loop, never ProcessMessages, so no pump is running below the dispatch.
bool PumpUntilQt(const std::function<bool()>& Done) {
    const DWORD Start = GetTickCount();
    while (!Done() && GetTickCount() - Start < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return Done();
}

HWND MakeWindow() {
    WNDCLASSA Class;
    if (!GetClassInfoA(HInstance, "KvTestWindow", &Class)) {
        Class.lpfnWndProc = RecordingProc;
        Class.lpszClassName = "KvTestWindow";
        Class.cbWndExtra = sizeof(LONG_PTR);
        EXPECT_NE(RegisterClassA(&Class), 0);
    }
    return CreateWindowExA(WS_EX_TOOLWINDOW, "KvTestWindow", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                           nullptr, HInstance, nullptr);
}

struct WindowFixture : testing::Test {
    void SetUp() override {
        Seen.clear();
        ThrowOn2 = false;
        Wnd = MakeWindow();
        ASSERT_NE(Wnd, nullptr);
    }
    void TearDown() override { DestroyWindow(Wnd); }
    HWND Wnd = nullptr;
};
}  // namespace

TEST_F(WindowFixture, PostedMessagesArriveLaterInPostingOrder) {
    for (UINT M = 1; M <= 5; ++M) EXPECT_TRUE(PostMessageA(Wnd, M, 0, 0));
    EXPECT_TRUE(Seen.empty());
    ProcessMessages();
    EXPECT_EQ(Seen, (std::vector<UINT>{1, 2, 3, 4, 5}));
}

// A wake-up event costs the loop a system call to post and another to take: the GUI thread's own
// messages need none, whether a pump or Qt's own loop turns next.
TEST_F(WindowFixture, MessagesPostedOnTheGuiThreadNeedNoWakeUpEvent) {
    int WakeUps = 0;
    const TEventWatch Watch([&](QObject*, QEvent* E) { WakeUps += E->type() == QEvent::User; });
    for (UINT M = 1; M <= 3; ++M) PostMessageA(Wnd, M, 0, 0);
    ProcessMessages();
    EXPECT_EQ(Seen, (std::vector<UINT>{1, 2, 3}));
    EXPECT_EQ(WakeUps, 0);
}

TEST_F(WindowFixture, AMessagePostedOnTheGuiThreadReachesQtsOwnSleepingLoop) {
    PostMessageA(Wnd, 4, 0, 0);
    QEventLoop Loop;
    QuitOnMessage = &Loop;
    QTimer::singleShot(3000, &Loop, &QEventLoop::quit);
    const DWORD Start = GetTickCount();
    Loop.exec();
    QuitOnMessage = nullptr;
    EXPECT_EQ(Seen, (std::vector<UINT>{4}));
    EXPECT_LT(GetTickCount() - Start, 2000u) << "announced when the loop went to sleep";
}

TEST_F(WindowFixture, ExtraValueAndDestroyedWindows) {
    EXPECT_EQ(SetWindowLongA(Wnd, 0, 1234), 0);
    EXPECT_EQ(GetWindowLongA(Wnd, 0), 1234);
    HWND Other = MakeWindow();
    PostMessageA(Other, 9, 0, 0);
    DestroyWindow(Other);
    EXPECT_FALSE(PostMessageA(Other, 9, 0, 0));
    ProcessMessages();
    EXPECT_TRUE(Seen.empty());
}

TEST_F(WindowFixture, ProcedureExceptionLeavesProcessMessagesAfterItsMessage) {
    ThrowOn2 = true;
    for (UINT M = 1; M <= 3; ++M) PostMessageA(Wnd, M, 0, 0);
    EXPECT_THROW(ProcessMessages(), std::runtime_error);
    EXPECT_EQ(Seen, (std::vector<UINT>{1, 2}));
    ProcessMessages();  // the rest stays queued, in order
    EXPECT_EQ(Seen, (std::vector<UINT>{1, 2, 3}));
}

TEST_F(WindowFixture, PostingFromAnotherThreadWakesAWaiter) {
    std::thread Poster([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageA(Wnd, 7, 0, 0);
    });
    const DWORD Start = GetTickCount();
    while (Seen.empty() && GetTickCount() - Start < 5000) WaitMessage();
    Poster.join();
    EXPECT_EQ(Seen, (std::vector<UINT>{7}));
}

// A message posted from inside a pump's turn of Qt's loop is left for that pump to drain after the
// turn; but if the same callback then runs a loop of its own (a modal wait), that loop must
// handle it, as it would any posted message, rather than leave it until the callback returns.
TEST_F(WindowFixture, PostedInAPumpTurnIsHandledByALoopNestedInThatTurn) {
    bool SeenInside = false, Ran = false;
    QTimer::singleShot(0, [&] {
        PostMessageA(Wnd, 8, 0, 0);
        QEventLoop Inner;
        QTimer Look;
        QObject::connect(&Look, &QTimer::timeout, [&] {
            if (!Seen.empty()) Inner.quit();
        });
        Look.start(5);
        QTimer::singleShot(2000, &Inner, &QEventLoop::quit);
        Inner.exec();
        SeenInside = !Seen.empty();
        Ran = true;
    });
    const DWORD Start = GetTickCount();
    while (!Ran && GetTickCount() - Start < 5000) WaitMessage();
    ProcessMessages();
    EXPECT_TRUE(SeenInside);
    EXPECT_EQ(Seen, (std::vector<UINT>{8})) << "handled once";
}

TEST_F(WindowFixture, PeekMessageTakesWithoutDispatching) {
    PostMessageA(Wnd, 3, 11, 22);
    MSG Msg;
    ASSERT_TRUE(PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(Msg.hwnd, Wnd);
    EXPECT_EQ(Msg.message, 3u);
    EXPECT_EQ(Msg.wParam, 11u);
    EXPECT_EQ(Msg.lParam, 22);
    EXPECT_TRUE(Seen.empty());
    DispatchMessageA(&Msg);
    EXPECT_EQ(Seen, (std::vector<UINT>{3}));
    EXPECT_FALSE(PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowFixture, TimerTicksThroughTheQueueUntilKilled) {
    ASSERT_NE(SetTimer(Wnd, 5, 10), 0u);
    const DWORD Start = GetTickCount();
    while (Seen.size() < 2 && GetTickCount() - Start < 5000) WaitMessage();
    ASSERT_GE(Seen.size(), 2u);
    EXPECT_EQ(Seen[0], WM_TIMER);
    EXPECT_TRUE(KillTimer(Wnd, 5));
    Seen.clear();
    const DWORD After = GetTickCount();
    while (GetTickCount() - After < 50) ProcessMessages();
    EXPECT_TRUE(Seen.empty());
    EXPECT_FALSE(KillTimer(Wnd, 5));
}

TEST(MulDiv, RoundsHalvesAwayFromZeroAndFailsAsWin32) {
    struct Case {
        int A, B, C, R;
    } Cases[] = {
        {5, 1, 2, 3},       {-5, 1, 2, -3},        {5, -1, 2, -3},
        {-5, -1, 2, 3},     {7, 1, 3, 2},          {8, 1, 3, 3},
        {1, 1, 0, -1},      {INT32_MAX, 2, 1, -1}, {INT32_MAX, 2, 2, INT32_MAX},
        {255, 12, 23, 133}, {0, 5, 7, 0},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(MulDiv(C.A, C.B, C.C), C.R) << C.A << "*" << C.B << "/" << C.C;
}

TEST(ApplicationTitle, FileNameCutAtFirstDotRestLowered) {
    EXPECT_EQ(ApplicationTitleOf("/usr/bin/KVBrowse.EXE"), "Kvbrowse");
    EXPECT_EQ(ApplicationTitleOf("kelvara"), "kelvara");
    EXPECT_EQ(ApplicationTitleOf("C/x.y.z"), "x");
    EXPECT_EQ(ErrorBoxText("Cannot open file a.txt"), "Cannot open file a.txt.");
    EXPECT_EQ(ErrorBoxText("Done."), "Done.");
    EXPECT_EQ(ErrorBoxText("line\r\n"), "line\r\n");
    EXPECT_EQ(ErrorBoxText(""), "");
}

TEST_F(WindowFixture, ProcedureExceptionWithNoPumpBelowReachesTheErrorBox) {
    TRecordingDesktop Desktop;
    ThrowOn2 = true;
    PostMessageA(Wnd, 2, 0, 0);
    PostMessageA(Wnd, 3, 0, 0);
    // Qt's own loop drains the queue here, as the main message loop does: nothing to rethrow to.
    ASSERT_TRUE(PumpUntilQt([] { return Seen.size() == 2; }));
    ASSERT_EQ(Desktop.Boxes.size(), 1u);
    EXPECT_EQ(Desktop.Boxes[0].Text, "boom.");
    EXPECT_EQ(Desktop.Boxes[0].Caption, "test_platform");
    EXPECT_EQ(Desktop.Boxes[0].Type, MB_OK | MB_ICONERROR);
}

// The desktop's opener missing from the machine is a failure the caller can see and report.
TEST(WinExec, AMissingOpenerIsReportedAsNotStarted) {
    const QByteArray Path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent-kelvara-path");
    const UINT Help = WinExec("notepad.exe kvhelp.txt", SW_SHOWNORMAL);
    const UINT Web = WinExec("Start http://127.0.0.1:9/", SW_MINIMIZE);
    qputenv("PATH", Path);
    EXPECT_LE(Help, 31u);
    EXPECT_LE(Web, 31u);
}
