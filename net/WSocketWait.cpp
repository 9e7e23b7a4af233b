// The operations that wait inside a call: line reading, waiting for a state, flushing the send
// queue and letting the peer finish. Each keeps the thread's messages turning while it waits.
#include <algorithm>
#include <string>

#include "net/WSocket.h"

namespace {
constexpr int32_t LongestLine = 254;

// Hides the wait control when the wait ends, however it ends. The control may have been destroyed
// meanwhile: the socket's free notification then cleared Ctrl.
class TShownWaitCtrl {
public:
    TShownWaitCtrl(TWaitControl*& Ctrl, int32_t Seconds) : Ctrl(Ctrl) {
        Ctrl->SetCaption(std::to_string(Seconds));
        Ctrl->SetVisible(true);
    }
    ~TShownWaitCtrl() {
        if (Ctrl) Ctrl->SetVisible(false);
    }
    TShownWaitCtrl(const TShownWaitCtrl&) = delete;
    TShownWaitCtrl& operator=(const TShownWaitCtrl&) = delete;

private:
    TWaitControl*& Ctrl;
};
}  // namespace

bool TCustomWSocket::BeforeDeadline(DWORD Start, int32_t TimeoutSeconds) const {
    const uint64_t Limit = static_cast<uint64_t>(std::max(TimeoutSeconds, 0)) * 1000u;
    return static_cast<uint64_t>(GetTickCount() - Start) < Limit;
}

void TCustomWSocket::RunWaitCtrl(int32_t Timeout) {
    TShownWaitCtrl Shown(FWaitCtrl, Timeout);
    FWaitCtrl->RunModal();
}

void TCustomWSocket::BeginReadLine() {
    if (FReadLineActive) return;  // an open line continues where it was
    FLineBuf.clear();
    FLineLen = 0;
    FReadLineActive = true;
}

// The line is over (line end, close or no socket). Until ReadLine hands it out, nothing clears
// it: a line that a read notification finished after ReadLine timed out is not lost.
void TCustomWSocket::EndReadLine() {
    FReadLineActive = false;
    FLineReady = true;
    StopWaitCtrl();
}

void TCustomWSocket::ReadLineStep() {
    for (;;) {
        if (FHSocket == INVALID_SOCKET) return EndReadLine();
        uint32_t Readable = 0;
        if (FState == wsConnected && !QueryReadable(Readable)) {
            FReadLineActive = false;
            return ReportSocketError("ioctlSocket");
        }
        if (Readable == 0) return;  // the line stays open
        char Ch;
        const int Got = Winsock().recv(FHSocket, &Ch, 1, 0);
        if (Got == 1) {
            ++FReadCount;
            bool LineEnd = Ch == '\n';
            if (Ch != '\n' && Ch != '\r') {
                FLineBuf.push_back(Ch);
                ++FLineLen;
            }
            if (FLineLen >= LongestLine) {
                LineEnd = true;
                if (OnLineTooLong) OnLineTooLong(this);
            }
            if (LineEnd) return EndReadLine();
            continue;
        }
        const int Err = Got < 0 ? Winsock().WSAGetLastError() : 0;
        if (Got == 0 || Err == WSAECONNRESET) {
            EndReadLine();
            return Close();
        }
        if (Err != WSAEWOULDBLOCK) return ReportSocketError("ReadLine");
    }
}

void TCustomWSocket::ReadLine(int32_t Timeout, std::string& Buffer) {
    if (!FMultiThreaded && !FWaitCtrl) return ReportError("No wait object assigned");
    if (!FLineReady) {
        BeginReadLine();
        ReadLineStep();
    }
    if (FReadLineActive) {
        if (FMultiThreaded) {
            const DWORD Start = GetTickCount();
            while (FReadLineActive && BeforeDeadline(Start, Timeout)) MessagePump();
        } else {
            RunWaitCtrl(Timeout);
        }
    }
    // After a time-out this is the line so far; it stays open for the next call, which gives
    // the whole line.
    Buffer = FLineBuf;
    if (!FReadLineActive) FLineReady = false;
}

bool TCustomWSocket::Wait(int32_t Timeout, TSocketState AwaitedState) {
    if (FState == AwaitedState) return true;
    struct TAwaiting {
        TSocketState& Field;
        ~TAwaiting() { Field = wsInvalidState; }
    } Awaiting{FAwaitedState};
    FAwaitedState = AwaitedState;
    if (FMultiThreaded) {
        const DWORD Start = GetTickCount();
        while (FState != AwaitedState && BeforeDeadline(Start, Timeout)) MessagePump();
    } else {
        if (!FWaitCtrl) {
            Winsock().WSASetLastError(WSANO_DATA);
            ReportSocketError("TWSocket.Wait");
            return false;
        }
        RunWaitCtrl(Timeout);
    }
    return FState == AwaitedState;
}

void TCustomWSocket::Flush() {
    if (FMultiThreaded) {
        // Bounded like the wait control's countdown: a peer that stops reading cannot hold us.
        const DWORD Start = GetTickCount();
        while (FHSocket != INVALID_SOCKET && !FAllSent && BeforeDeadline(Start, FFlushTimeout)) {
            TryToSend();
            MessagePump();
        }
        return;
    }
    if (!FWaitCtrl) return ReportError("No wait object assigned");
    TShownWaitCtrl Shown(FWaitCtrl, FFlushTimeout);
    struct TCountdown {
        TWaitControl*& Ctrl;
        ~TCountdown() {
            if (Ctrl) Ctrl->Stop();
        }
    } Countdown{FWaitCtrl};
    FWaitCtrl->Start();
    while (FWaitCtrl && FWaitCtrl->Running() && FHSocket != INVALID_SOCKET && !FAllSent) {
        TryToSend();
        ProcessMessages();
    }
}

void TCustomWSocket::AwaitClose() {
    const DWORD Start = GetTickCount();
    while (FHSocket != INVALID_SOCKET && FState != wsClosed &&
           BeforeDeadline(Start, FFlushTimeout)) {
        ProcessMessages();
        if (FHSocket == INVALID_SOCKET) break;
        uint32_t Readable;
        if (!QueryReadable(Readable)) {
            FLastError = Winsock().WSAGetLastError();
            break;
        }
        if (Readable > 0) {
            if (FReadLineActive)
                ReadLineStep();
            else
                DoDataAvailable(0);
        }
        if (FHSocket == INVALID_SOCKET) break;
        // Peek one byte: 0 means the peer has finished, would-block that it has not.
        char Probe;
        const int Got = Winsock().recv(FHSocket, &Probe, 1, MSG_PEEK);
        if (Got == 0) break;
        if (Got < 0) {
            FLastError = Winsock().WSAGetLastError();
            if (FLastError != WSAEWOULDBLOCK) break;
        }
        ProcessMessages();
    }
}
