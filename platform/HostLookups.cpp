/*
 * Runs each host or getaddrinfo look-up on a detached thread and posts its completion to the
 * caller's window. Start and StartAddrInfo copy their arguments into a TWork closure. StartWork
 * files a TTask under a new handle in the shared Pending map and starts Run. Run does the work
 * without the lock, then, holding it, takes the task out of Pending, writes the caller's buffer
 * and posts the reply. Cancel and CancelAll only erase Pending entries, and that is what makes a
 * later Run do nothing.
 */
#include "platform/HostLookups.h"

#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/AddrInfo.h"
#include "platform/HostEntry.h"
#include "platform/PosixSockets.h"
#include "platform/WinsockErrors.h"

namespace {
// Windows is captured when the task starts, so the detached thread can post without needing the
// lookups object.
struct TTask {
    TWindowSystem* Windows;
    HWND Wnd;
    UINT Msg;
    char* Buf;
    size_t BufLen;
};

// The caller's arguments outlive its call only as copies.
struct THintsCopy {
    std::optional<std::string> Node, Service;
    std::optional<ADDRINFOA> Hints;

    const char* NodeText() const { return Node ? Node->c_str() : nullptr; }
    const char* ServiceText() const { return Service ? Service->c_str() : nullptr; }
    const ADDRINFOA* HintsRecord() const { return Hints ? &*Hints : nullptr; }
};
}  // namespace

// Outlives the lookups object as long as a thread still runs: each thread holds a share.
struct THostLookups::TShared {
    TResolver Resolver;
    std::mutex Lock;
    std::map<uintptr_t, TTask> Pending;
    // Handles rise by one per task from this value, so none of them is the nullptr that StartWork
    // returns on failure.
    uintptr_t NextHandle = 0x7000;
};

THostLookups::THostLookups(TResolver Resolver) : Shared(std::make_shared<TShared>()) {
    Shared->Resolver = std::move(Resolver);
}

THostLookups::~THostLookups() {
    CancelAll();
}

HANDLE THostLookups::Start(HWND Wnd, UINT Msg, const std::string& Name, char* Buf, int BufLen,
                           int* Error) {
    TResolver Resolver = Shared->Resolver;
    return StartWork(
        Wnd, Msg, Buf, BufLen,
        [Resolver, Name] {
            // Shared pointers let the Write closure own the answer, since Run calls Write after
            // the work has returned.
            auto Addresses = std::make_shared<std::vector<uint32_t>>();
            auto Canonical = std::make_shared<std::string>();
            TFound Found;
            Found.Error = WinsockErrorOfLookup(Resolver(Name, Addresses.get(), Canonical.get()));
            Found.Size = HostEntrySize(*Canonical, *Addresses);
            Found.Write = [Addresses, Canonical](char* Buf, size_t Len) {
                return WriteHostEntry(Buf, Len, *Canonical, *Addresses);
            };
            return Found;
        },
        Error);
}

HANDLE THostLookups::StartAddrInfo(HWND Wnd, UINT Msg, const char* Node, const char* Service,
                                   const ADDRINFOA* Hints, char* Buf, int BufLen, int* Error) {
    THintsCopy Args;
    if (Node) Args.Node = Node;
    if (Service) Args.Service = Service;
    if (Hints) {
        // Only the fields getaddrinfo reads from hints: its pointers belong to the caller.
        Args.Hints = ADDRINFOA{};
        Args.Hints->ai_flags = Hints->ai_flags;
        Args.Hints->ai_family = Hints->ai_family;
        Args.Hints->ai_socktype = Hints->ai_socktype;
        Args.Hints->ai_protocol = Hints->ai_protocol;
    }
    return StartWork(
        Wnd, Msg, Buf, BufLen,
        [Args] {
            auto Answer = std::make_shared<TAddrInfoAnswer>();
            TFound Found;
            Found.Error = LookUpAddrInfo(Args.NodeText(), Args.ServiceText(), Args.HintsRecord(),
                                         Answer.get());
            // Run calls Write only when Error is 0, so a failed look-up reports a size of 0 and
            // never reaches Write.
            Found.Size = Found.Error == 0 ? AddrInfoSize(*Answer) : 0;
            Found.Write = [Answer](char* Buf, size_t Len) {
                return WriteAddrInfo(Buf, Len, *Answer);
            };
            return Found;
        },
        Error);
}

HANDLE THostLookups::StartWork(HWND Wnd, UINT Msg, char* Buf, int BufLen, TWork Work, int* Error) {
    uintptr_t Handle;
    {
        std::lock_guard Guard(Shared->Lock);
        Handle = Shared->NextHandle++;
        // The task is filed before its thread exists, so Run finds it unless a cancel comes first;
        // a negative BufLen counts as 0.
        Shared->Pending[Handle] =
            TTask{&WindowSystem(), Wnd, Msg, Buf, BufLen > 0 ? static_cast<size_t>(BufLen) : 0};
    }
    try {
        // The thread holds its own share of Shared, which keeps the map and the mutex alive after
        // this object is destroyed.
        std::thread(&THostLookups::Run, Shared, Handle, std::move(Work)).detach();
    } catch (const std::system_error&) {
        std::lock_guard Guard(Shared->Lock);
        Shared->Pending.erase(Handle);
        *Error = WSAENOBUFS;
        return nullptr;
    }
    return reinterpret_cast<HANDLE>(Handle);
}

bool THostLookups::Cancel(HANDLE Task) {
    std::lock_guard Guard(Shared->Lock);
    // Run erases the entry under this same lock before it posts, so true means no message will
    // follow.
    return Shared->Pending.erase(reinterpret_cast<uintptr_t>(Task)) == 1;
}

void THostLookups::CancelAll() {
    std::lock_guard Guard(Shared->Lock);
    Shared->Pending.clear();
}

// Runs on the task's thread. The lock makes writing the buffer and posting one step with respect
// to Cancel: either the task is cancelled first and leaves no trace, or its message is out.
void THostLookups::Run(std::shared_ptr<TShared> Shared, uintptr_t Handle, TWork Work) {
    // Runs without the lock, so a slow look-up holds up neither Cancel nor the completions of
    // other tasks.
    const TFound Found = Work();

    std::lock_guard Guard(Shared->Lock);
    auto It = Shared->Pending.find(Handle);
    if (It == Shared->Pending.end()) return;
    const TTask Task = It->second;
    Shared->Pending.erase(It);
    int Error = Found.Error;
    // Size still gives the number of bytes needed, so the caller can retry with a larger buffer.
    if (Error == 0 && !Found.Write(Task.Buf, Task.BufLen)) Error = WSAENOBUFS;
    // The reply holds the size in 16 bits: a need of 70000 bytes is reported as 65535.
    const int SizeWord = static_cast<int>(Found.Size > 0xFFFF ? 0xFFFF : Found.Size);
    Task.Windows->PostMessageA(Task.Wnd, Task.Msg, Handle, WSAMAKESELECTREPLY(SizeWord, Error));
}
