#pragma once
// A hidden window that records every message dispatched to it, for tests that check what was
// posted and in which order.
#include <functional>
#include <vector>

#include "platform/Windows.h"

class TMessageLog {
public:
    TMessageLog();
    ~TMessageLog();
    TMessageLog(const TMessageLog&) = delete;
    TMessageLog& operator=(const TMessageLog&) = delete;

    HWND Wnd() const { return Window; }
    const std::vector<MSG>& Messages() const { return Log; }
    void Clear() { Log.clear(); }

    // The messages with this number and wParam, in arrival order.
    std::vector<MSG> For(UINT Msg, WPARAM WParam) const;
    // Turns the message loop until Match accepts a recorded message (or TimeoutMs passes).
    bool WaitFor(const std::function<bool(const MSG&)>& Match, unsigned TimeoutMs = 5000);

private:
    static LRESULT Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    HWND Window = nullptr;
    std::vector<MSG> Log;
};
