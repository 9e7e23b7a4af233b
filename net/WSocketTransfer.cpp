// The send queue and the receive side.
#include <algorithm>

#include "net/TlsSession.h"
#include "net/WSocket.h"
#include "net/WinsockLibrary.h"

namespace {
// Send errors after which the connection is of no further use.
bool ClosesConnection(int Err) {
    return Err == WSAECONNRESET || Err == WSAENOTSOCK || Err == WSAENOTCONN || Err == WSAEINVAL;
}
}  // namespace

int32_t TCustomWSocket::Send(const void* Data, int32_t Len) {
    if (FState != wsConnected) {
        Winsock().WSASetLastError(WSAENOTCONN);
        ReportSocketError("Send");
        return -1;
    }
    if (!Data && Len > 0) {
        Winsock().WSASetLastError(WSAEFAULT);
        ReportSocketError("Send");
        return -1;
    }
    FAllSent = false;
    int32_t Result = 0;
    if (Len > 0) {
        QueueSendData(Data, Len);
        Result = Len;
    }
    TryToSend();
    // OnDataSent comes through the queue, never from inside Send.
    if (FAllSent && FHSocket != INVALID_SOCKET)
        PostMessageA(FWindowHandle, WM_SOCKET_NOTIFY, FHSocket, WSAMAKESELECTREPLY(FD_WRITE, 0));
    return Result;
}

int32_t TCustomWSocket::SendStr(const std::string& Str) {
    return Send(Str.data(), static_cast<int32_t>(Str.size()));
}

void TCustomWSocket::QueueSendData(const void* Data, int32_t Len) {
    if (Len <= 0) return;
    if (FBufList.empty()) FBufList.push_back(std::make_unique<TBuffer>(FBufSize));
    const char* Next = static_cast<const char*>(Data);
    for (;;) {
        const int32_t Accepted = FBufList.back()->Write(Next, Len);
        Next += Accepted;
        Len -= Accepted;
        if (Len <= 0) return;
        FBufList.push_back(std::make_unique<TBuffer>(FBufSize));
    }
}

void TCustomWSocket::TryToSend() {
    if (FHSocket == INVALID_SOCKET) return;
    if (FBufList.empty()) {
        FAllSent = true;  // nothing was ever queued
        return;
    }
    for (;;) {
        int32_t Len;
        const char* Data = FBufList.front()->Peek(Len);
        if (!Data) {
            if (FBufList.size() == 1) {
                FAllSent = true;
                return;
            }
            FBufList.pop_front();
            continue;
        }
        const int Written = FTls                       ? TlsSend(Data, Len)
                            : FSocketType == SOCK_DGRAM
                                ? Winsock().sendto(FHSocket, Data, Len, FSendFlagsValue,
                                                   AsSockAddr(FSockAddr), sizeof FSockAddr)
                                : Winsock().send(FHSocket, Data, Len, FSendFlagsValue);
        if (Written == 0) return;
        if (Written < 0) {
            const int Err = Winsock().WSAGetLastError();
            if (ClosesConnection(Err)) return Close();
            if (Err == WSAEWOULDBLOCK) return;  // the next write notification resumes
            return ReportSocketError("TryToSend failed");
        }
        FBufList.front()->Remove(Written);
        if (Written < Len) return;
    }
}

void TCustomWSocket::DropSendQueue() {
    while (FBufList.size() > 1) FBufList.pop_back();
    if (!FBufList.empty()) FBufList.front()->Remove(FBufList.front()->WritePos());
    FAllSent = true;
}

int TCustomWSocket::Receive(void* Buffer, int BufferSize) {
    if (FTls) return TlsReceive(Buffer, BufferSize);
    const int Result = Winsock().recv(FHSocket, static_cast<char*>(Buffer), BufferSize, 0);
    if (Result < 0)
        FLastError = Winsock().WSAGetLastError();
    else
        FReadCount += Result;
    FReceivedAll = FSocketType == SOCK_STREAM && Result >= 0 && Result < BufferSize;
    return Result;
}

bool TCustomWSocket::Quiet() {
    if (FState != wsConnected || FHSocket == INVALID_SOCKET || FSocketType != SOCK_STREAM)
        return false;
    if (FTls) return FTls->Quiet();
    char Byte = 0;
    if (Winsock().recv(FHSocket, &Byte, 1, MSG_PEEK) >= 0) return false;  // bytes, or the end
    return Winsock().WSAGetLastError() == WSAEWOULDBLOCK;
}

int TCustomWSocket::ReceiveFrom(void* Buffer, int BufferSize, SOCKADDR_IN& From, int& FromLen) {
    const int Result = Winsock().recvfrom(FHSocket, static_cast<char*>(Buffer), BufferSize, 0,
                                          AsSockAddr(From), &FromLen);
    if (Result < 0)
        FLastError = Winsock().WSAGetLastError();
    else
        FReadCount += Result;
    FReceivedAll = FSocketType == SOCK_STREAM && Result >= 0 && Result < BufferSize;
    return Result;
}

bool TCustomWSocket::QueryReadable(uint32_t& Count) {
    Count = 0;
    if (Winsock().ioctlsocket(FHSocket, FIONREAD, &Count) != 0) return false;
    // Plaintext the secure session holds is readable too, though the socket has none.
    if (FTls && FTls->HasPending()) Count += static_cast<uint32_t>(std::max(1, FTls->Pending()));
    return true;
}

int32_t TCustomWSocket::RcvdCount() {
    uint32_t Count;
    if (QueryReadable(Count)) return static_cast<int32_t>(Count);
    ReportSocketError("ioctlSocket");
    return -1;
}

TSocketSendFlags TCustomWSocket::SendFlags() {
    switch (FSendFlagsValue) {
        case 0:
            return wsSendNormal;
        case MSG_OOB:
            return wsSendUrgent;
        default:
            ReportError("Invalid internal SendFlags");
            return wsSendNormal;
    }
}

void TCustomWSocket::SetSendFlags(TSocketSendFlags Value) {
    switch (Value) {
        case wsSendNormal:
            FSendFlagsValue = 0;
            break;
        case wsSendUrgent:
            FSendFlagsValue = MSG_OOB;
            break;
        default:
            ReportError("Invalid SendFlags");
    }
}

// Offers the readable bytes to the line reader or the handler, again and again while bytes stay
// readable, so that one notification delivers everything that has arrived. A pass that takes no
// byte ends it: the handler has chosen to read later, and the library notifies again once it
// reads. What a handler raises ends the loop and goes no further: a reader that failed must not
// take the component's message handling down with it. The HTTP client relies on this being the
// only place such exceptions stop, and catches its owners' exceptions itself before they get here.
// A pass whose last receive of the stream came back short (or at its end) has emptied the socket:
// asking again would cost a system call per notification to learn nothing, and bytes that come
// after it are announced by the notification that its receive re-enabled. A pass whose receive
// of a plain stream filled its buffer goes round again without asking either: a count of the
// readable bytes would be a second system call beside every receive of a download, while the
// next receive finds out as cheaply, at worst with WSAEWOULDBLOCK, which ends the loop.
void TCustomWSocket::ProcessReadNotification(uint16_t Error) {
    try {
        for (;;) {
            const int64_t ReadBefore = FReadCount;
            FLastError = 0;
            FReceivedAll = false;
            if (FReadLineActive)
                ReadLineStep();
            else if (!DoDataAvailable(Error))
                return;  // no handler: the bytes wait in the socket
            if (FLastError != 0 || FHSocket == INVALID_SOCKET) return;
            if (FTls && !FTls->Established()) return;  // a handler began TLS: it is the reader now
            if (FReceivedAll || FReadCount == ReadBefore) return;
            if (!FTls && !FReadLineActive && FSocketType == SOCK_STREAM) continue;
            uint32_t Count;
            if (!QueryReadable(Count)) {
                FLastError = Winsock().WSAGetLastError();
                return;
            }
            if (Count == 0 || FReadCount == ReadBefore) return;
        }
    } catch (...) {
    }
}
