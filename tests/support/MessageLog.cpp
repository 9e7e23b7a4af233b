/*
 * Registers the window class at most once per instance and creates a hidden popup window whose one
 * extra window word holds the owning TMessageLog. Its procedure appends each dispatched message to
 * Log. For filters Log by number and wParam, and WaitFor pumps the message loop until a recorded
 * message matches.
 */
#include "support/MessageLog.h"

#include <algorithm>

#include "support/Pump.h"

namespace {
constexpr const char* ClassName = "KvTestMessageLog";
}

LRESULT TMessageLog::Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // The owner is read back from the window's extra bytes. Messages sent during CreateWindowExA,
    // before SetWindowLongA stores the pointer, find null and are not recorded.
    auto* Self = reinterpret_cast<TMessageLog*>(GetWindowLongA(Wnd, 0));
    if (Self) Self->Log.push_back(MSG{Wnd, Msg, WParam, LParam, 0});
    // Every message gets 0 and none is passed on to DefWindowProcA.
    return 0;
}

TMessageLog::TMessageLog() {
    WNDCLASSA Class;
    // The class is registered only when the instance does not know it yet, so later logs reuse the
    // first registration.
    if (!GetClassInfoA(HInstance, ClassName, &Class)) {
        Class = WNDCLASSA{};
        Class.lpfnWndProc = Proc;
        // One LONG_PTR of extra bytes is the slot at index 0 where the constructor keeps the owner
        // pointer.
        Class.cbWndExtra = sizeof(LONG_PTR);
        Class.hInstance = HInstance;
        Class.lpszClassName = ClassName;
        RegisterClassA(&Class);
    }
    Window = CreateWindowExA(WS_EX_TOOLWINDOW, ClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                             nullptr, HInstance, nullptr);
    SetWindowLongA(Window, 0, reinterpret_cast<LONG_PTR>(this));
}

TMessageLog::~TMessageLog() {
    DestroyWindow(Window);
}

std::vector<MSG> TMessageLog::For(UINT Msg, WPARAM WParam) const {
    std::vector<MSG> Out;
    std::copy_if(Log.begin(), Log.end(), std::back_inserter(Out),
                 [&](const MSG& M) { return M.message == Msg && M.wParam == WParam; });
    return Out;
}

bool TMessageLog::WaitFor(const std::function<bool(const MSG&)>& Match, unsigned TimeoutMs) {
    // The whole log is scanned on every turn, so a message recorded before this call also
    // satisfies Match.
    return PumpUntil([&] { return std::any_of(Log.begin(), Log.end(), Match); }, TimeoutMs);
}
