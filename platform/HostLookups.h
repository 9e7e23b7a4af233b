#pragma once
// Asynchronous host look-ups: each runs on a thread of its own and posts its completion to the
// caller's window (wParam the task handle, lParam the needed buffer size in its low 16 bits and the
// error in its high 16 bits), with the host entry in the caller's buffer. A cancelled task writes
// nothing and posts nothing, even when its thread finishes later. Task handles are never reused.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/PosixSockets.h"
#include "platform/Winsock.h"

class THostLookups {
public:
    using TResolver = std::function<Posix::TLookup(
        const std::string& Name, std::vector<uint32_t>* Addresses, std::string* Canonical)>;

    explicit THostLookups(TResolver Resolver = Posix::ResolveHost);
    ~THostLookups();  // cancels whatever is pending
    THostLookups(const THostLookups&) = delete;
    THostLookups& operator=(const THostLookups&) = delete;

    // The task handle, or nullptr with the Winsock error in *Error.
    HANDLE Start(HWND Wnd, UINT Msg, const std::string& Name, char* Buf, int BufLen, int* Error);
    // False when Task is not pending (unknown, finished or already cancelled).
    bool Cancel(HANDLE Task);
    void CancelAll();

private:
    struct TShared;
    static void Resolve(std::shared_ptr<TShared> Shared, uintptr_t Handle, std::string Name);
    std::shared_ptr<TShared> Shared;
};
