#pragma once
// The window-system operations the program relies on, under their Win32 names and shapes, behind
// one interface so that a Win32 build could pass straight through and tests can install fakes.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

using BOOL = int;
using UINT = uint32_t;
using DWORD = uint32_t;
using ATOM = uint16_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONG_PTR = intptr_t;
using UINT_PTR = uintptr_t;
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;

constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

constexpr UINT SW_SHOWNORMAL = 1;
constexpr UINT SW_MINIMIZE = 6;

constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080u;

constexpr UINT MB_OK = 0x00000000u;
constexpr UINT MB_ICONERROR = 0x00000010u;
constexpr int IDOK = 1;

// System colour indices (TColor 0x80000000 + index).
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;

struct WNDCLASSA {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    void* hIcon = nullptr;
    void* hCursor = nullptr;
    void* hbrBackground = nullptr;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
};

// The process's module handle, for window classes.
extern const HINSTANCE HInstance;

class TWindowSystem {
public:
    virtual ~TWindowSystem() = default;

    // Hidden windows: never shown, one pointer-sized extra value at index 0, messages reach the
    // class's window procedure on the thread that made the window.
    virtual ATOM RegisterClassA(const WNDCLASSA* WndClass) = 0;
    virtual BOOL GetClassInfoA(HINSTANCE Instance, const char* ClassName, WNDCLASSA* WndClass) = 0;
    virtual HWND CreateWindowExA(DWORD ExStyle, const char* ClassName, const char* WindowName,
                                 DWORD Style, int X, int Y, int Width, int Height, HWND Parent,
                                 void* Menu, HINSTANCE Instance, void* Param) = 0;
    virtual BOOL DestroyWindow(HWND Wnd) = 0;
    virtual LONG_PTR SetWindowLongA(HWND Wnd, int Index, LONG_PTR NewLong) = 0;
    virtual LONG_PTR GetWindowLongA(HWND Wnd, int Index) = 0;
    virtual LRESULT DefWindowProcA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) = 0;

    // The message queue. Posting is safe from any thread; posted messages are handled in posting
    // order on the window's thread and never inside the posting call.
    virtual BOOL PostMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) = 0;
    virtual BOOL PeekMessageA(MSG* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax,
                              UINT RemoveMsg) = 0;
    virtual BOOL TranslateMessage(const MSG* Msg) = 0;
    virtual LRESULT DispatchMessageA(const MSG* Msg) = 0;
    // Handles every waiting message and returns without sleeping. An exception thrown by a window
    // procedure it dispatched leaves this call once that message is done.
    virtual void ProcessMessages() = 0;
    // Sleeps until something arrives for the thread (a posted message, readiness, input), handles
    // it and returns; the way to wait without spinning. Exceptions leave it as they do
    // ProcessMessages.
    virtual void WaitMessage() = 0;
    // A WM_TIMER (wParam = IDEvent) is posted every Elapse milliseconds until KillTimer; at most
    // one is waiting at a time, and KillTimer also withdraws a waiting one.
    virtual UINT_PTR SetTimer(HWND Wnd, UINT_PTR IDEvent, UINT Elapse) = 0;
    virtual BOOL KillTimer(HWND Wnd, UINT_PTR IDEvent) = 0;

    // The desktop.
    virtual DWORD GetTickCount() = 0;
    virtual DWORD GetSysColor(int Index) = 0;
    virtual BOOL MessageBeep(UINT Type) = 0;
    // "notepad.exe FILE" opens FILE in the desktop's text editor, "Start URL" opens URL in the web
    // browser; returns at once, a value above 31 meaning the program was started.
    virtual UINT WinExec(const char* CmdLine, UINT CmdShow) = 0;
    // WinExec, and Failed(ExitStatus) later, once, when the program ends within WatchMs with a
    // status other than 0 (-1: ended by a signal): the desktop's opener tells a request it could
    // not serve only by its status. A program still running then is let go and outlives the run.
    virtual UINT WinExecWatched(const char* CmdLine, UINT CmdShow, UINT WatchMs,
                                std::function<void(int ExitStatus)> Failed) = 0;
    virtual int MessageBoxA(HWND Wnd, const char* Text, const char* Caption, UINT Type) = 0;
    virtual int ScreenPixelsPerInch() = 0;
};

// The installed implementation; the Qt one unless a test installed another.
TWindowSystem& WindowSystem();
// Installs Impl (not owned), or the default again for nullptr; returns the previous one.
TWindowSystem* SetWindowSystem(TWindowSystem* Impl);

inline ATOM RegisterClassA(const WNDCLASSA* C) {
    return WindowSystem().RegisterClassA(C);
}
inline BOOL GetClassInfoA(HINSTANCE I, const char* N, WNDCLASSA* C) {
    return WindowSystem().GetClassInfoA(I, N, C);
}
inline HWND CreateWindowExA(DWORD ExStyle, const char* ClassName, const char* WindowName,
                            DWORD Style, int X, int Y, int W, int H, HWND Parent, void* Menu,
                            HINSTANCE Instance, void* Param) {
    return WindowSystem().CreateWindowExA(ExStyle, ClassName, WindowName, Style, X, Y, W, H, Parent,
                                          Menu, Instance, Param);
}
inline BOOL DestroyWindow(HWND W) {
    return WindowSystem().DestroyWindow(W);
}
inline LONG_PTR SetWindowLongA(HWND W, int I, LONG_PTR V) {
    return WindowSystem().SetWindowLongA(W, I, V);
}
inline LONG_PTR GetWindowLongA(HWND W, int I) {
    return WindowSystem().GetWindowLongA(W, I);
}
inline LRESULT DefWindowProcA(HWND W, UINT M, WPARAM WP, LPARAM LP) {
    return WindowSystem().DefWindowProcA(W, M, WP, LP);
}
inline BOOL PostMessageA(HWND W, UINT M, WPARAM WP, LPARAM LP) {
    return WindowSystem().PostMessageA(W, M, WP, LP);
}
inline BOOL PeekMessageA(MSG* M, HWND W, UINT Min, UINT Max, UINT Remove) {
    return WindowSystem().PeekMessageA(M, W, Min, Max, Remove);
}
inline BOOL TranslateMessage(const MSG* M) {
    return WindowSystem().TranslateMessage(M);
}
inline LRESULT DispatchMessageA(const MSG* M) {
    return WindowSystem().DispatchMessageA(M);
}
inline void ProcessMessages() {
    WindowSystem().ProcessMessages();
}
inline void WaitMessage() {
    WindowSystem().WaitMessage();
}
inline UINT_PTR SetTimer(HWND W, UINT_PTR Id, UINT Elapse) {
    return WindowSystem().SetTimer(W, Id, Elapse);
}
inline BOOL KillTimer(HWND W, UINT_PTR Id) {
    return WindowSystem().KillTimer(W, Id);
}
inline DWORD GetTickCount() {
    return WindowSystem().GetTickCount();
}
inline DWORD GetSysColor(int Index) {
    return WindowSystem().GetSysColor(Index);
}
inline BOOL MessageBeep(UINT Type) {
    return WindowSystem().MessageBeep(Type);
}
inline UINT WinExec(const char* CmdLine, UINT CmdShow) {
    return WindowSystem().WinExec(CmdLine, CmdShow);
}
inline UINT WinExecWatched(const char* CmdLine, UINT CmdShow, UINT WatchMs,
                           std::function<void(int ExitStatus)> Failed) {
    return WindowSystem().WinExecWatched(CmdLine, CmdShow, WatchMs, std::move(Failed));
}
inline int MessageBoxA(HWND W, const char* Text, const char* Caption, UINT Type) {
    return WindowSystem().MessageBoxA(W, Text, Caption, Type);
}
inline int ScreenPixelsPerInch() {
    return WindowSystem().ScreenPixelsPerInch();
}

// A * B / C in 64 bits, rounded to nearest with halves away from zero; -1 for a zero divisor or a
// result that does not fit 32 bits, as Win32 answers.
int MulDiv(int A, int B, int C);

// The caption of the program's message boxes: the title given to SetApplicationTitle, else the
// executable's file name without directory, cut at its first dot, every character after the first
// in lower case.
std::string ApplicationTitle();
// Names every later box of the program, as a Delphi program sets Application->Title once.
void SetApplicationTitle(std::string Title);
std::string ApplicationTitleOf(const std::string& ExePath);

// The text the error box shows for a message: a full stop is added when the last character's code
// is above that of the full stop.
std::string ErrorBoxText(const std::string& Message);

// Shows an escaped exception in the error box, captioned with the application title.
void ShowException(std::exception_ptr Error);

// Runs Handler and shows whatever escapes it in the error box: no exception may cross a Qt frame.
template <class F>
void Guarded(F&& Handler) {
    try {
        Handler();
    } catch (...) {
        ShowException(std::current_exception());
    }
}
