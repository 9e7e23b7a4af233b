#pragma once
// One socket of the POSIX socket library: its descriptor and the rules by which its readiness
// becomes WSAAsyncSelect notifications. Each notification is posted to the selected window, so it
// is handled in order with every other posted message, and each kind is posted again only after
// the call that re-enables it:
//   FD_CONNECT  once, when a connection attempt ends, with its error;
//   FD_WRITE    once connected (or when selected while connected), then after a send that could
//               not take everything;
//   FD_READ     when data waits, then again only after a recv;
//   FD_OOB      likewise for urgent data and a recv of it;
//   FD_ACCEPT   when a connection waits, then again only after an accept;
//   FD_CLOSE    once the peer closed or reset and no data is left unread.
// While a notification waits for its re-enabling call nothing watches for it, so an idle process
// uses no CPU. Reading is the exception, for at most one wake-up: the watch stays on after FD_READ
// goes out and is parked only when it fires before the recv, because a handler that reads at once
// would otherwise switch it off and on again for every notification.
#include <memory>

#include "platform/FdWatch.h"
#include "platform/PosixSockets.h"
#include "platform/Winsock.h"

class TPosixSocket {
public:
    TPosixSocket(int Fd, SOCKET Handle, bool Stream, Posix::TFamily Family);
    ~TPosixSocket();
    TPosixSocket(const TPosixSocket&) = delete;
    TPosixSocket& operator=(const TPosixSocket&) = delete;

    int Fd() const { return FdValue; }
    SOCKET Handle() const { return HandleValue; }
    bool Stream() const { return IsStream; }
    Posix::TFamily Family() const { return FamilyValue; }
    bool NonBlocking() const { return IsNonBlocking; }
    // Stops watching and closes the descriptor; the system call's result.
    int Close();

    // Posts Event notifications to Msg at Wnd from now on; a mask or message of 0 stops them.
    // Makes the socket non-blocking. 0, or the Winsock error that stopped it.
    int Select(HWND Wnd, UINT Msg, long Mask);
    // An accepted, connected socket takes the listening socket's blocking mode and selection.
    int Inherit(const TPosixSocket& Listener);

    // What the calls tell the rules.
    void ConnectStarted();
    void ConnectDone();
    void ListenStarted();
    void Received(bool Urgent);
    void Accepted();
    void SendBlocked();
    void SendShutDown() { SendShut = true; }
    // The peer's orderly end was seen with nothing left unread: a stream recv can only return 0.
    bool StreamAtEnd() const { return AtEnd; }
    // What a broken pipe on send means here: our own shutdown, a connection that never was, or
    // one that is gone.
    int BrokenPipeError() const;

private:
    enum TLink { lkIdle, lkConnecting, lkConnected, lkFailed };

    void Activated(TFdWatch::TKind Kind);
    void Readable();
    void Writable();
    void Urgent();
    void ConnectEnded(int Error);
    void PeerGone(int Error);
    bool Wants(long Event) const { return (Mask & Event) != 0; }
    void Post(long Event, int Error);
    void Update();

    int FdValue;
    SOCKET HandleValue;
    bool IsStream;
    Posix::TFamily FamilyValue;
    bool IsNonBlocking = false;
    bool SendShut = false;
    bool Listening = false;
    TLink Link = lkIdle;

    HWND Wnd = nullptr;
    UINT Msg = 0;
    long Mask = 0;
    // Armed: the event may be posted when its condition is seen. Waiting: a notification is out
    // and the call that re-enables it has not come yet.
    bool WriteArmed = false;
    bool ReadWaiting = false;
    bool ReadParked = false;  // the watch fired while FD_READ waited: off until the recv
    bool UrgentWaiting = false;
    bool AcceptWaiting = false;
    bool CloseSeen = false;
    bool AtEnd = false;

    std::unique_ptr<TFdWatch> Watch;
};
