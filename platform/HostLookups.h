#pragma once
// Asynchronous look-ups: each runs on a thread of its own and posts its completion to the caller's
// window (wParam the task handle, lParam the needed buffer size in its low 16 bits and the error in
// its high 16 bits), with its answer in the caller's buffer: a host entry, or an address list.
// A cancelled task writes nothing and posts nothing, even when its thread finishes later. Task
// handles are never reused.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/HostResolver.h"
#include "platform/PosixSockets.h"
#include "platform/Winsock.h"

class THostLookups {
public:
    using TResolver = std::function<Posix::TLookup(
        const std::string& Name, std::vector<uint32_t>* Addresses, std::string* Canonical)>;

    explicit THostLookups(TResolver Resolver = ResolveIpv4Host);
    ~THostLookups();  // cancels whatever is pending
    THostLookups(const THostLookups&) = delete;
    THostLookups& operator=(const THostLookups&) = delete;

    // The host entry of Name (WSAAsyncGetHostByName). The task handle, or nullptr with the
    // Winsock error in *Error.
    HANDLE Start(HWND Wnd, UINT Msg, const std::string& Name, char* Buf, int BufLen, int* Error);
    // The address list of getaddrinfo for these arguments (WSAAsyncGetAddrInfo); Node and Service
    // may be null, as there.
    HANDLE StartAddrInfo(HWND Wnd, UINT Msg, const char* Node, const char* Service,
                         const ADDRINFOA* Hints, char* Buf, int BufLen, int* Error);
    // False when Task is not pending (unknown, finished or already cancelled).
    bool Cancel(HANDLE Task);
    void CancelAll();

private:
    // What a task's thread found: its error, the buffer size its answer needs, and how to write
    // the answer into a buffer (false when the buffer is too small).
    struct TFound {
        int Error = 0;
        size_t Size = 0;
        std::function<bool(char* Buf, size_t Len)> Write;
    };
    using TWork = std::function<TFound()>;
    struct TShared;

    HANDLE StartWork(HWND Wnd, UINT Msg, char* Buf, int BufLen, TWork Work, int* Error);
    static void Run(std::shared_ptr<TShared> Shared, uintptr_t Handle, TWork Work);
    std::shared_ptr<TShared> Shared;
};
