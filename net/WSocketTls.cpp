// TLS over the component's connection: the handshake driven by the socket's notifications, and
// the plaintext side of Send and Receive once it is done.
#include <algorithm>

#include "net/TlsSession.h"
#include "net/WSocket.h"

bool TCustomWSocket::TlsEstablished() const {
    return FTls && FTls->Established();
}

bool TCustomWSocket::TlsResumed() const {
    return FTls && FTls->Resumed();
}

void TCustomWSocket::StartTls() {
    if (FState != wsConnected || FSocketType != SOCK_STREAM)
        return ReportError("StartTls: Socket is not connected");
    if (FTls) return ReportError("StartTls: The connection is secured already");
    BeginTls();
}

void TCustomWSocket::BeginTls() {
    FTlsFailure.clear();
    FTls = std::make_unique<TTlsSession>(FHSocket, FTlsHostName.empty() ? FAddrStr : FTlsHostName,
                                         FAddrStr + ":" + FPortStr);
    if (!FTls->Failure().empty()) return TlsHandshakeEnded(false);
    TlsHandshakeStep(0);
}

// Every notification during the handshake is the handshake's: the owner hears of the connection
// only once it is secure. A close can leave nothing for it to wait for.
void TCustomWSocket::TlsHandshakeStep(int Event) {
    const TTlsSession::TResult Result = FTls->Handshake();
    if (Result == TTlsSession::tlsDone) return TlsHandshakeEnded(true);
    if (Result == TTlsSession::tlsFailed || Result == TTlsSession::tlsClosed ||
        (Event & FD_CLOSE) != 0)
        return TlsHandshakeEnded(false);
}

// The events and states of a plain connection: connected, then its first write notification;
// or, for a failure, connected with the error and closed at once.
void TCustomWSocket::TlsHandshakeEnded(bool Established) {
    if (!Established) {
        FTlsFailure = FTls->Failure().empty()
                          ? "Secure connection to " + (FTlsHostName.empty() ? FAddrStr : FTlsHostName) +
                                " failed: the server closed the connection during the handshake"
                          : FTls->Failure();
    }
    const uint16_t Error = Established ? 0
                           : FTls->SocketError() != 0
                               ? static_cast<uint16_t>(FTls->SocketError())
                               : static_cast<uint16_t>(WSAECONNABORTED);
    if (FState == wsConnecting) ChangeState(wsConnected);
    const SOCKET Handle = FHSocket;
    DoSessionConnected(Error);
    if (FHSocket != Handle || !FTls) return;  // the handler closed it
    if (!Established) {
        if (FState != wsClosed) Close();
        return;
    }
    PostMessageA(FWindowHandle, WM_SOCKET_NOTIFY, FHSocket, WSAMAKESELECTREPLY(FD_WRITE, 0));
    if (FTls->HasPending()) PostTlsNotification(FD_READ);
}

void TCustomWSocket::PostTlsNotification(long Event, int Error) {
    bool& Posted = Event == FD_CLOSE ? FTls->Posted.Close : FTls->Posted.Read;
    if (Posted) return;
    Posted = true;
    PostMessageA(FWindowHandle, WM_SOCKET_NOTIFY, FHSocket,
                 WSAMAKESELECTREPLY(static_cast<int>(Event), Error));
}

// A session that broke down carries nothing more: the connection closes with the error even
// while the peer keeps it open. A reset speaks for itself; any other cause is kept for the owner.
int TCustomWSocket::TlsBrokeDown() {
    const int Error = FTls->SocketError() != 0 ? FTls->SocketError() : WSAECONNABORTED;
    if (FTls->SocketError() == 0) FTlsFailure = FTls->Failure();
    PostTlsNotification(FD_CLOSE, Error);
    return Error;
}

// A write that waited for the peer's data goes on first.
void TCustomWSocket::TlsReadNotified() {
    FTls->Posted.Read = false;
    if (FTls->WriteWantsRead()) TryToSend();
}

void TCustomWSocket::TlsWriteNotified() {
    if (FTls->ReadWantsWrite()) PostTlsNotification(FD_READ);
}

int TCustomWSocket::TlsReceive(void* Buffer, int BufferSize) {
    int Error = WSAEWOULDBLOCK;
    int Got = 0;
    if (FTls->Established()) {
        switch (FTls->Read(Buffer, BufferSize, Got)) {
            case TTlsSession::tlsDone:
                FReadCount += Got;
                // What is left in the session's buffers would get no notification of the socket.
                if (FTls->HasPending()) PostTlsNotification(FD_READ);
                return Got;
            case TTlsSession::tlsClosed:
                // The peer's close_notify ends the data even while its TCP connection stays.
                PostTlsNotification(FD_CLOSE);
                return 0;
            case TTlsSession::tlsFailed:
                Error = TlsBrokeDown();
                break;
            case TTlsSession::tlsWantRead:
            case TTlsSession::tlsWantWrite:
                break;
        }
    }
    FLastError = Error;
    Winsock().WSASetLastError(Error);
    return -1;
}

// Everything the session takes goes out in whole records; what it cannot take yet waits in the
// queue for the notification it asked for.
int TCustomWSocket::TlsSend(const char* Data, int Len) {
    if (!FTls->Established()) {
        Winsock().WSASetLastError(WSAEWOULDBLOCK);
        return -1;
    }
    int Total = 0;
    while (Total < Len) {
        int Written = 0;
        const TTlsSession::TResult Result = FTls->Write(Data + Total, Len - Total, Written);
        if (Result == TTlsSession::tlsDone) {
            Total += Written;
            continue;
        }
        if (Total > 0) return Total;
        if (Result == TTlsSession::tlsFailed || Result == TTlsSession::tlsClosed) {
            FTlsFailure = FTls->Failure();
            Winsock().WSASetLastError(WSAECONNRESET);
        } else {
            Winsock().WSASetLastError(WSAEWOULDBLOCK);
        }
        return -1;
    }
    return Total;
}

void TCustomWSocket::EndTls() {
    FTls.reset();
}
