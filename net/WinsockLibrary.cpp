#include "net/WinsockLibrary.h"

#include "net/WSocket.h"

namespace {
bool Started = false;
int SocketCount = 0;
WSADATA Data;

void Cleanup() {
    Winsock().WSACleanup();
    Started = false;
}

// Releases the library at process end when a component was never freed. Made on first start-up,
// after the library object, so that it is destroyed before it.
struct TExitCleanup {
    ~TExitCleanup() {
        if (Started) Cleanup();
    }
};
}  // namespace

void StartWinsock(const char* LibName) {
    if (Started) return;
    const int Result = Winsock().WSAStartup(MakeWord(1, 1), &Data);
    if (Result != 0) throw ESocketException(Format("%s: WSAStartup error #%d", LibName, Result));
    static TExitCleanup AtExit;
    Started = true;
}

bool WinsockStarted() {
    return Started;
}

void AddSocketComponent() {
    ++SocketCount;
}

void RemoveSocketComponent() {
    --SocketCount;
    if (Started && SocketCount <= 0) {
        Cleanup();
        SocketCount = 0;
    }
}

int SocketComponentCount() {
    return SocketCount;
}
