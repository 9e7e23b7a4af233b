#pragma once
#include <string>
#include <vector>

#include "platform/Windows.h"

// Installs itself over the window system for its lifetime. Everything passes through to the
// window system below, except the desktop requests: programs started with WinExec and message
// boxes are recorded, never run or shown (a modal box would stop a test), and the screen's
// density can be set.
class TRecordingDesktop : public TWindowSystem {
public:
    struct TStarted {
        std::string CmdLine;
        UINT CmdShow;
    };
    struct TBox {
        std::string Text;
        std::string Caption;
        UINT Type;
    };

    TRecordingDesktop();
    ~TRecordingDesktop() override;
    TRecordingDesktop(const TRecordingDesktop&) = delete;
    TRecordingDesktop& operator=(const TRecordingDesktop&) = delete;

    std::vector<TStarted> Started;
    std::vector<TBox> Boxes;
    int PixelsPerInch = 96;
    // What WinExec answers: above 31 the program started; 2 is Win32's "file not found".
    UINT WinExecResult = 33;
    // What the last WinExecWatched would call when its program failed, and how long it watched.
    std::function<void(int ExitStatus)> Failed;
    UINT WatchMs = 0;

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
    // Recorded as WinExec is; the program "ends" only when a test calls the last Failed.
    UINT WinExecWatched(const char* CmdLine, UINT CmdShow, UINT WatchMs,
                        std::function<void(int ExitStatus)> Failed) override;
    int MessageBoxA(HWND Wnd, const char* Text, const char* Caption, UINT Type) override;
    int ScreenPixelsPerInch() override;

private:
    TWindowSystem* Below;
};
