#include "platform/PosixSocket.h"

#include <cerrno>

#include "platform/PosixSockets.h"
#include "platform/WinsockErrors.h"

TPosixSocket::TPosixSocket(int Fd, SOCKET Handle, bool Stream, Posix::TFamily Family)
    : FdValue(Fd), HandleValue(Handle), IsStream(Stream), FamilyValue(Family) {}

TPosixSocket::~TPosixSocket() {
    if (FdValue >= 0) Close();
}

int TPosixSocket::Close() {
    Watch.reset();  // the notifiers must go before their descriptor
    const int Rc = Posix::Close(FdValue);
    FdValue = -1;
    return Rc;
}

int TPosixSocket::Select(HWND NewWnd, UINT NewMsg, long NewMask) {
    if (!IsNonBlocking) {
        if (Posix::SetNonBlocking(FdValue, true) != 0) return WinsockErrorOfErrno(errno);
        IsNonBlocking = true;
    }
    if (NewMsg == 0 || NewMask == 0) {
        Mask = 0;
        Watch.reset();
        return 0;
    }
    if (!Watch) {
        if (!TFdWatch::Possible()) return WSASYSNOTREADY;
        Watch = std::make_unique<TFdWatch>(FdValue, [this](TFdWatch::TKind K) { Activated(K); });
    }
    Wnd = NewWnd;
    Msg = NewMsg;
    Mask = NewMask;
    // A new selection looks at every condition afresh, as if nothing had been posted yet.
    WriteArmed = Link == lkConnected || !IsStream;
    ReadWaiting = ReadParked = UrgentWaiting = AcceptWaiting = CloseSeen = false;
    Update();
    return 0;
}

int TPosixSocket::Inherit(const TPosixSocket& Listener) {
    Link = lkConnected;
    if (!Listener.IsNonBlocking) return 0;
    return Select(Listener.Wnd, Listener.Msg, Listener.Mask);
}

// A connection on this machine is usually made before connect returns: its FD_CONNECT is then
// posted at once, and the write watch is neither switched on for it nor off again, each of which
// would wake the event loop.
void TPosixSocket::ConnectStarted() {
    if (Watch && Posix::PeerEndpoint(FdValue, nullptr) == 0) return ConnectEnded(0);
    Link = lkConnecting;
    Update();
}

void TPosixSocket::ConnectDone() {
    ConnectEnded(0);
}

void TPosixSocket::ListenStarted() {
    Listening = true;
    Update();
}

void TPosixSocket::Received(bool UrgentData) {
    if (UrgentData) {
        if (!UrgentWaiting) return;
        UrgentWaiting = false;
    } else {
        // A download receives many times per notification; only the first recv changes anything.
        if (!ReadWaiting && !ReadParked) return;
        ReadWaiting = ReadParked = false;
    }
    Update();
}

void TPosixSocket::Accepted() {
    AcceptWaiting = false;
    Update();
}

void TPosixSocket::SendBlocked() {
    WriteArmed = true;
    Update();
}

int TPosixSocket::BrokenPipeError() const {
    if (SendShut) return WSAESHUTDOWN;
    return Link == lkConnected ? WSAECONNRESET : WSAENOTCONN;
}

void TPosixSocket::Activated(TFdWatch::TKind Kind) {
    switch (Kind) {
        case TFdWatch::Read:
            Readable();
            break;
        case TFdWatch::Write:
            Writable();
            break;
        case TFdWatch::Exception:
            Urgent();
            break;
    }
}

void TPosixSocket::Readable() {
    if (Listening) {
        AcceptWaiting = true;
        Post(FD_ACCEPT, 0);
        Update();
        return;
    }
    if (ReadWaiting) {
        // The handler has not read yet: stop looking until it does.
        ReadParked = true;
        return Update();
    }
    // An empty datagram is data too. On a stream one peeked byte tells unread data, the peer's
    // close or reset and a spurious wake-up apart in a single call, where a count of the readable
    // bytes would need a second call for the close.
    if (IsStream) {
        char Byte;
        const long N = Posix::Receive(FdValue, &Byte, 1, false, true);
        if (N == 0) {
            // Nothing unread and the peer's end read: every later recv returns 0 too.
            AtEnd = true;
            return PeerGone(0);
        }
        if (N < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return PeerGone(WinsockErrorOfErrno(errno));
        if (N < 0) return;
    }
    ReadWaiting = true;
    Post(FD_READ, 0);
    Update();
}

void TPosixSocket::Writable() {
    if (Link == lkConnecting) {
        // A peer means the attempt succeeded, which settles the common case in one call; only
        // without one does the pending error say whether it failed or is still running.
        if (Posix::PeerEndpoint(FdValue, nullptr) == 0) return ConnectEnded(0);
        const int PeerErrno = errno;
        int Error = 0;
        if (Posix::TakeSocketError(FdValue, &Error) != 0) Error = errno;
        if (Error == 0 && PeerErrno == ENOTCONN) return;
        return ConnectEnded(WinsockErrorOfErrno(Error));
    }
    WriteArmed = false;
    Post(FD_WRITE, 0);
    Update();
}

void TPosixSocket::Urgent() {
    UrgentWaiting = true;
    Post(FD_OOB, 0);
    Update();
}

void TPosixSocket::ConnectEnded(int Error) {
    Link = Error == 0 ? lkConnected : lkFailed;
    Post(FD_CONNECT, Error);
    if (Error == 0) {
        // The descriptor is writable now, so the first write notification follows at once.
        WriteArmed = false;
        Post(FD_WRITE, 0);
    }
    Update();
}

void TPosixSocket::PeerGone(int Error) {
    CloseSeen = true;
    Post(FD_CLOSE, Error);
    Update();
}

void TPosixSocket::Post(long Event, int Error) {
    if (!Wants(Event)) return;
    PostMessageA(Wnd, Msg, HandleValue, WSAMAKESELECTREPLY(static_cast<int>(Event), Error));
}

void TPosixSocket::Update() {
    if (!Watch) return;
    bool Read = false, Write = false, Exception = false;
    const bool Connected = Link == lkConnected;
    if (Listening) {
        Read = Wants(FD_ACCEPT) && !AcceptWaiting;
    } else if (!IsStream) {
        Read = Wants(FD_READ) && !ReadParked;
        Write = Wants(FD_WRITE) && WriteArmed;
    } else {
        Read = Connected && !ReadParked && !CloseSeen && (Wants(FD_READ) || Wants(FD_CLOSE));
        Write = Link == lkConnecting || (Connected && WriteArmed && Wants(FD_WRITE));
        Exception = Connected && !UrgentWaiting && !CloseSeen && Wants(FD_OOB);
    }
    Watch->Enable(TFdWatch::Read, Read);
    Watch->Enable(TFdWatch::Write, Write);
    Watch->Enable(TFdWatch::Exception, Exception);
}
