#include "platform/HostLookups.h"

#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/HostEntry.h"
#include "platform/PosixSockets.h"
#include "platform/WinsockErrors.h"

namespace {
struct TTask {
    TWindowSystem* Windows;
    HWND Wnd;
    UINT Msg;
    char* Buf;
    size_t BufLen;
};
}  // namespace

// Outlives the lookups object as long as a thread still runs: each thread holds a share.
struct THostLookups::TShared {
    TResolver Resolver;
    std::mutex Lock;
    std::map<uintptr_t, TTask> Pending;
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
    uintptr_t Handle;
    {
        std::lock_guard Guard(Shared->Lock);
        Handle = Shared->NextHandle++;
        Shared->Pending[Handle] =
            TTask{&WindowSystem(), Wnd, Msg, Buf, BufLen > 0 ? static_cast<size_t>(BufLen) : 0};
    }
    try {
        std::thread(&THostLookups::Resolve, Shared, Handle, Name).detach();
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
    return Shared->Pending.erase(reinterpret_cast<uintptr_t>(Task)) == 1;
}

void THostLookups::CancelAll() {
    std::lock_guard Guard(Shared->Lock);
    Shared->Pending.clear();
}

// Runs on the task's thread. The lock makes writing the buffer and posting one step with respect
// to Cancel: either the task is cancelled first and leaves no trace, or its message is out.
void THostLookups::Resolve(std::shared_ptr<TShared> Shared, uintptr_t Handle, std::string Name) {
    std::vector<uint32_t> Addresses;
    std::string Canonical;
    const Posix::TLookup Outcome = Shared->Resolver(Name, &Addresses, &Canonical);

    std::lock_guard Guard(Shared->Lock);
    auto It = Shared->Pending.find(Handle);
    if (It == Shared->Pending.end()) return;
    const TTask Task = It->second;
    Shared->Pending.erase(It);
    int Error = WinsockErrorOfLookup(Outcome);
    const size_t Size = HostEntrySize(Canonical, Addresses);
    if (Error == 0 && !WriteHostEntry(Task.Buf, Task.BufLen, Canonical, Addresses))
        Error = WSAENOBUFS;
    const int SizeWord = static_cast<int>(Size > 0xFFFF ? 0xFFFF : Size);
    Task.Windows->PostMessageA(Task.Wnd, Task.Msg, Handle, WSAMAKESELECTREPLY(SizeWord, Error));
}
