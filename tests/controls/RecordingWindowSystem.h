#pragma once
#include <map>

#include "platform/Windows.h"

// Passes every call to the window system that was installed before it, except that it counts
// beeps instead of sounding them and answers system colours from its own table when it has one.
// Installed for its lifetime.
class TRecordingWindowSystem : public TWindowSystem {
public:
    TRecordingWindowSystem() : Real(*SetWindowSystem(this)) {}
    ~TRecordingWindowSystem() override { SetWindowSystem(&Real); }

    int Beeps = 0;
    std::map<int, DWORD> SysColors;

    ATOM RegisterClassA(const WNDCLASSA* C) override { return Real.RegisterClassA(C); }
    BOOL GetClassInfoA(HINSTANCE I, const char* N, WNDCLASSA* C) override {
        return Real.GetClassInfoA(I, N, C);
    }
    HWND CreateWindowExA(DWORD Ex, const char* Class, const char* Name, DWORD Style, int X, int Y,
                         int W, int H, HWND Parent, void* Menu, HINSTANCE I, void* P) override {
        return Real.CreateWindowExA(Ex, Class, Name, Style, X, Y, W, H, Parent, Menu, I, P);
    }
    BOOL DestroyWindow(HWND W) override { return Real.DestroyWindow(W); }
    LONG_PTR SetWindowLongA(HWND W, int I, LONG_PTR V) override {
        return Real.SetWindowLongA(W, I, V);
    }
    LONG_PTR GetWindowLongA(HWND W, int I) override { return Real.GetWindowLongA(W, I); }
    LRESULT DefWindowProcA(HWND W, UINT M, WPARAM WP, LPARAM LP) override {
        return Real.DefWindowProcA(W, M, WP, LP);
    }
    BOOL PostMessageA(HWND W, UINT M, WPARAM WP, LPARAM LP) override {
        return Real.PostMessageA(W, M, WP, LP);
    }
    BOOL PeekMessageA(MSG* M, HWND W, UINT Min, UINT Max, UINT Remove) override {
        return Real.PeekMessageA(M, W, Min, Max, Remove);
    }
    BOOL TranslateMessage(const MSG* M) override { return Real.TranslateMessage(M); }
    LRESULT DispatchMessageA(const MSG* M) override { return Real.DispatchMessageA(M); }
    void ProcessMessages() override { Real.ProcessMessages(); }
    void WaitMessage() override { Real.WaitMessage(); }
    UINT_PTR SetTimer(HWND W, UINT_PTR Id, UINT Elapse) override {
        return Real.SetTimer(W, Id, Elapse);
    }
    BOOL KillTimer(HWND W, UINT_PTR Id) override { return Real.KillTimer(W, Id); }
    DWORD GetTickCount() override { return Real.GetTickCount(); }
    DWORD GetSysColor(int Index) override {
        auto It = SysColors.find(Index);
        return It != SysColors.end() ? It->second : Real.GetSysColor(Index);
    }
    BOOL MessageBeep(UINT) override {
        ++Beeps;
        return TRUE;
    }
    UINT WinExec(const char* CmdLine, UINT Show) override { return Real.WinExec(CmdLine, Show); }
    int MessageBoxA(HWND W, const char* Text, const char* Caption, UINT Type) override {
        return Real.MessageBoxA(W, Text, Caption, Type);
    }
    int ScreenPixelsPerInch() override { return Real.ScreenPixelsPerInch(); }

private:
    TWindowSystem& Real;
};
