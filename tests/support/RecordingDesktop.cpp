/*
 * Puts itself in place of the window system while it lives, keeps the one it replaced in Below,
 * and puts Below back when destroyed, so nested desktops must end in reverse order of creation.
 * Window, message, timer and system calls all forward unchanged to Below. WinExec, WinExecWatched
 * and MessageBoxA append to the public Started and Boxes vectors instead and answer with fixed
 * values. ScreenPixelsPerInch answers the settable PixelsPerInch.
 */
#include "support/RecordingDesktop.h"

// SetWindowSystem hands back the previous implementation, which Below keeps for every forwarded
// call.
TRecordingDesktop::TRecordingDesktop() : Below(SetWindowSystem(this)) {}

TRecordingDesktop::~TRecordingDesktop() {
    SetWindowSystem(Below);
}

ATOM TRecordingDesktop::RegisterClassA(const WNDCLASSA* C) {
    return Below->RegisterClassA(C);
}
BOOL TRecordingDesktop::GetClassInfoA(HINSTANCE I, const char* N, WNDCLASSA* C) {
    return Below->GetClassInfoA(I, N, C);
}
HWND TRecordingDesktop::CreateWindowExA(DWORD ExStyle, const char* ClassName,
                                        const char* WindowName, DWORD Style, int X, int Y, int W,
                                        int H, HWND Parent, void* Menu, HINSTANCE Instance,
                                        void* Param) {
    return Below->CreateWindowExA(ExStyle, ClassName, WindowName, Style, X, Y, W, H, Parent, Menu,
                                  Instance, Param);
}
BOOL TRecordingDesktop::DestroyWindow(HWND W) {
    return Below->DestroyWindow(W);
}
LONG_PTR TRecordingDesktop::SetWindowLongA(HWND W, int I, LONG_PTR V) {
    return Below->SetWindowLongA(W, I, V);
}
LONG_PTR TRecordingDesktop::GetWindowLongA(HWND W, int I) {
    return Below->GetWindowLongA(W, I);
}
LRESULT TRecordingDesktop::DefWindowProcA(HWND W, UINT M, WPARAM WP, LPARAM LP) {
    return Below->DefWindowProcA(W, M, WP, LP);
}
BOOL TRecordingDesktop::PostMessageA(HWND W, UINT M, WPARAM WP, LPARAM LP) {
    return Below->PostMessageA(W, M, WP, LP);
}
BOOL TRecordingDesktop::PeekMessageA(MSG* M, HWND W, UINT Min, UINT Max, UINT Remove) {
    return Below->PeekMessageA(M, W, Min, Max, Remove);
}
BOOL TRecordingDesktop::TranslateMessage(const MSG* M) {
    return Below->TranslateMessage(M);
}
LRESULT TRecordingDesktop::DispatchMessageA(const MSG* M) {
    return Below->DispatchMessageA(M);
}
void TRecordingDesktop::ProcessMessages() {
    Below->ProcessMessages();
}
void TRecordingDesktop::WaitMessage() {
    Below->WaitMessage();
}
UINT_PTR TRecordingDesktop::SetTimer(HWND W, UINT_PTR Id, UINT Elapse) {
    return Below->SetTimer(W, Id, Elapse);
}
BOOL TRecordingDesktop::KillTimer(HWND W, UINT_PTR Id) {
    return Below->KillTimer(W, Id);
}
DWORD TRecordingDesktop::GetTickCount() {
    return Below->GetTickCount();
}
DWORD TRecordingDesktop::GetSysColor(int Index) {
    return Below->GetSysColor(Index);
}
BOOL TRecordingDesktop::MessageBeep(UINT Type) {
    return Below->MessageBeep(Type);
}

UINT TRecordingDesktop::WinExec(const char* CmdLine, UINT CmdShow) {
    // A null command line is stored as an empty string. Nothing is launched, and WinExecResult (33
    // by default, above 31) is returned as if the program started.
    Started.push_back({CmdLine ? CmdLine : "", CmdShow});
    return WinExecResult;
}

UINT TRecordingDesktop::WinExecWatched(const char* CmdLine, UINT CmdShow, UINT Watch,
                                       std::function<void(int ExitStatus)> OnFailed) {
    // Each call replaces the callback and watch time of the previous one, so only the last watched
    // start can be made to fail.
    Failed = std::move(OnFailed);
    WatchMs = Watch;
    // Going through WinExec records the start in Started and returns the same WinExecResult.
    return WinExec(CmdLine, CmdShow);
}

int TRecordingDesktop::MessageBoxA(HWND, const char* Text, const char* Caption, UINT Type) {
    // A null text or caption is stored as empty. The box is never shown, and IDOK is answered as
    // if the user confirmed it.
    Boxes.push_back({Text ? Text : "", Caption ? Caption : "", Type});
    return IDOK;
}

int TRecordingDesktop::ScreenPixelsPerInch() {
    // Answers the field (96 by default) rather than asking the screen, so a test can try other
    // densities.
    return PixelsPerInch;
}
