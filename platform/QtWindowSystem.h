#pragma once
#include <QPointer>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/Windows.h"

class QObject;

// What only a display answers: the palette's colours, the beep, a message box, the screen's
// resolution. The message loop needs Qt Core alone; a program with windows installs the desktop's
// answers (platform/QtDesktop.h), and without them each call answers as where there is no display:
// the classic colours, no beep, the message on standard error, 96 pixels per inch.
class TDesktopCalls {
public:
    virtual ~TDesktopCalls() = default;
    virtual DWORD GetSysColor(int Index) = 0;
    virtual void MessageBeep() = 0;
    virtual int MessageBoxA(const char* Text, const char* Caption, UINT Type) = 0;
    virtual int ScreenPixelsPerInch() = 0;
};
// Calls stays the caller's; null goes back to answering as without a display.
void SetDesktopCalls(TDesktopCalls* Calls);

// The classic desktop colours, for system colours the palette has no role for, or no palette.
DWORD ClassicSysColor(int Index);

// The window system over Qt's event loop. Posted messages live in our own queue rather than as Qt
// events, so that a message whose procedure throws can stop the drain at once and the exception
// can leave the ProcessMessages call below it. A single Qt event wakes the loop for the queue:
// posted at once from another thread, and for the GUI thread's own messages when the next turn of
// Qt's loop starts, unless a pump drains right after that turn anyway.
class TQtWindowSystem : public TWindowSystem {
public:
    TQtWindowSystem();
    ~TQtWindowSystem() override;

    ATOM RegisterClassA(const WNDCLASSA* WndClass) override;
    BOOL GetClassInfoA(HINSTANCE Instance, const char* ClassName, WNDCLASSA* WndClass) override;
    HWND CreateWindowExA(DWORD ExStyle, const char* ClassName, const char* WindowName, DWORD Style,
                         int X, int Y, int Width, int Height, HWND Parent, void* Menu,
                         HINSTANCE Instance, void* Param) override;
    BOOL DestroyWindow(HWND Wnd) override;
    LONG_PTR SetWindowLongA(HWND Wnd, int Index, LONG_PTR NewLong) override;
    LONG_PTR GetWindowLongA(HWND Wnd, int Index) override;
    LRESULT DefWindowProcA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;

    BOOL PostMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) override;
    BOOL PeekMessageA(MSG* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax, UINT RemoveMsg) override;
    BOOL TranslateMessage(const MSG* Msg) override;
    LRESULT DispatchMessageA(const MSG* Msg) override;
    void ProcessMessages() override;
    void WaitMessage() override;
    UINT_PTR SetTimer(HWND Wnd, UINT_PTR IDEvent, UINT Elapse) override;
    BOOL KillTimer(HWND Wnd, UINT_PTR IDEvent) override;

    DWORD GetTickCount() override;
    DWORD GetSysColor(int Index) override;
    BOOL MessageBeep(UINT Type) override;
    UINT WinExec(const char* CmdLine, UINT CmdShow) override;
    UINT WinExecWatched(const char* CmdLine, UINT CmdShow, UINT WatchMs,
                        std::function<void(int ExitStatus)> Failed) override;
    int MessageBoxA(HWND Wnd, const char* Text, const char* Caption, UINT Type) override;
    int ScreenPixelsPerInch() override;

    // Called from the wake event and the timer object.
    void DrainQueue();
    void TimerFired(int QtTimerId);

private:
    struct Window {
        WNDPROC Proc = nullptr;
        LONG_PTR Extra = 0;
    };
    struct Timer {
        HWND Wnd;
        UINT_PTR IDEvent;
        bool Waiting = false;  // a WM_TIMER for it is in the queue
    };

    bool PopMessage(MSG* Msg);
    void Dispatch(const MSG& Msg);
    void Pump(bool Wait);
    void EnsureHelpers();
    void Wake();
    void RethrowPending();
    bool DrainFollows() const;
    bool AnnouncedLater() const;
    void WatchDispatcher();

    std::map<std::string, WNDCLASSA> Classes;
    std::map<HWND, Window> Windows;
    uintptr_t NextWindow = 0x1000;

    std::thread::id GuiThread;  // the thread of the waker, set before the first window exists

    std::mutex QueueLock;  // guards Queue, LiveWindows and WakePending
    std::deque<MSG> Queue;
    std::set<HWND> LiveWindows;
    bool WakePending = false;

    std::map<int, Timer> Timers;  // by Qt timer id

    int PumpDepth = 0;
    // Set while a pump runs Qt's events at this loop level: it drains the queue right after.
    bool PumpingEvents = false;
    int PumpingLevel = 0;
    QPointer<QObject> BlockWatch;  // the dispatcher whose turns announce the queue
    bool DrainSuspended = false;
    std::exception_ptr Pending;

    QObject* Waker = nullptr;
};
