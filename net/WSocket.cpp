// The component's life, its window, the dispatch of notifications, the state machine,
// connecting, listening, closing and error reporting.
#include "net/WSocket.h"

#include "net/TlsSession.h"
#include "net/WinsockLibrary.h"

namespace {
// The class is registered once per module instance: AllocateSocketWindow reuses it whenever
// GetClassInfoA finds it, so all components share it.
constexpr const char* SocketWindowClassName = "XSocketWindowClass";
constexpr long ListenEvents = FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE;
constexpr long ConnectedEvents = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;
}  // namespace

// Indexed by the enum's value, 0 to 7, in declaration order; any value above wsClosed gives "?".
const char* SocketStateName(TSocketState State) {
    static const char* const Names[] = {"invalid",   "opened",    "bound",     "connecting",
                                        "connected", "accepting", "listening", "closed"};
    return State <= wsClosed ? Names[State] : "?";
}

// With no window given, PeekMessageA takes messages for every window of the thread and never
// blocks, so this returns as soon as the queue is empty.
void MessagePump() {
    MSG Msg;
    while (PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&Msg);
        DispatchMessageA(&Msg);
    }
}

// The window comes first so that the component can receive notifications from the start. If
// StartWinsock throws, the list entry and the window are undone before the exception goes on,
// since no destructor runs for an object whose constructor threw.
TCustomWSocket::TCustomWSocket(TComponent* AOwner) : TComponent(AOwner) {
    FWindowHandle = AllocateSocketWindow(this);
    FBufSize = TBuffer::DefaultSize;
    ResetDefaults();
    AddSocketComponent();
    try {
        StartWinsock();
    } catch (...) {
        RemoveSocketComponent();
        if (FWindowHandle) DestroyWindow(FWindowHandle);
        throw;
    }
}

// Nothing may escape a destructor: a failing cancel or close has nobody left to tell.
TCustomWSocket::~TCustomWSocket() {
    try {
        CancelDnsLookup();
    } catch (...) {
    }
    try {
        if (FState != wsClosed) Close();
    } catch (...) {
    }
    RemoveSocketComponent();
    FBufList.clear();
    if (FWindowHandle) {
        // Clearing the back-pointer first makes SocketWindowProc send any message that arrives
        // during DestroyWindow to DefWindowProcA, not to this half-destroyed object.
        SetWindowLongA(FWindowHandle, 0, 0);
        DestroyWindow(FWindowHandle);
    }
}

HWND TCustomWSocket::AllocateSocketWindow(TCustomWSocket* Socket) {
    WNDCLASSA Class;
    Class.lpfnWndProc = SocketWindowProc;
    // One pointer-sized slot at offset 0 holds the owning component.
    Class.cbWndExtra = sizeof(LONG_PTR);
    Class.hInstance = HInstance;
    Class.lpszClassName = SocketWindowClassName;
    WNDCLASSA Existing;
    if (!GetClassInfoA(HInstance, SocketWindowClassName, &Existing) && !RegisterClassA(&Class))
        return nullptr;
    // A zero-size popup tool window that is never shown; it exists only to receive messages.
    HWND Wnd = CreateWindowExA(WS_EX_TOOLWINDOW, SocketWindowClassName, "", WS_POPUP, 0, 0, 0, 0,
                               nullptr, nullptr, HInstance, nullptr);
    if (Wnd) SetWindowLongA(Wnd, 0, reinterpret_cast<LONG_PTR>(Socket));
    return Wnd;
}

LRESULT TCustomWSocket::SocketWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* Socket = reinterpret_cast<TCustomWSocket*>(GetWindowLongA(Wnd, 0));
    // A message that comes before the component is stored (during CreateWindowExA) or after the
    // destructor cleared it gets default handling.
    if (!Socket) return DefWindowProcA(Wnd, Msg, WParam, LParam);
    TMessage Message{Msg, WParam, LParam, 0};
    Socket->WndProc(Message);
    return Message.Result;
}

void TCustomWSocket::WndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_SOCKET_NOTIFY:
            HandleSocketNotification(Message);
            break;
        case WM_SOCKET_DNS_DONE:
            HandleDnsLookupDone(Message);
            break;
        case WM_SOCKET_DNS6_DONE:
            HandleDns6LookupDone(Message);
            break;
        case WM_SOCKET_RACE_LOST:
            RaceLost();
            break;
        case WM_TIMER:
            // The race timer is killed first, so it fires once per setting. It starts the next
            // attempt only while a race still runs and the socket is still connecting; other
            // timers fall through to default handling.
            if (Message.WParam == SOCKET_RACE_TIMER) {
                KillTimer(FWindowHandle, SOCKET_RACE_TIMER);
                if (FRace && FState == wsConnecting) StartNextAttempt();
                break;
            }
            [[fallthrough]];
        default:
            Message.Result =
                DefWindowProcA(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
    }
}

void TCustomWSocket::HandleSocketNotification(const TMessage& Message) {
    // WSAAsyncSelect packs the event in the low word of LParam and the error in the high word.
    const int Event = WSAGETSELECTEVENT(Message.LParam);
    const auto Error = static_cast<uint16_t>(WSAGETSELECTERROR(Message.LParam));
    // While a race runs, only the end of an attempt counts; the winner then goes on as the
    // connection.
    if (FRace && FRace->Holds(Message.WParam)) {
        if (!(Event & FD_CONNECT)) return;
        // A failed attempt goes to AttemptEnded, and nothing below sees it.
        if (Error != 0) return AttemptEnded(Message.WParam, Error);
        WinRace(Message.WParam);
    }
    // A notification left over from a closed handle is not for us, even if it names "no socket".
    if (FHSocket == INVALID_SOCKET || Message.WParam != FHSocket || FPaused) return;
    // While a handshake runs, every event of the socket feeds it and no plain event fires.
    if (FTls && !FTls->Established()) return TlsHandshakeStep(Event);
    if (Event & FD_CONNECT) {
        // A TCP connection with TLS on stays connecting: BeginTls starts the handshake, and the
        // connected state waits for its end. A failed connect falls through and is reported as it
        // would be without TLS.
        if (Error == 0 && FTlsEnabled && FSocketType == SOCK_STREAM) return BeginTls();
        ChangeState(wsConnected);
        // The state turns connected even for a failed connect, so OnSessionConnected receives the
        // error; the close follows unless its handler has already closed.
        DoSessionConnected(Error);
        if (Error != 0 && FState != wsClosed) Close();
    }
    if (Event & FD_READ) {
        if (FTls) TlsReadNotified();
        ProcessReadNotification(Error);
    }
    // What a handler or a failed send closed is over: it gets no more events from this message.
    const SOCKET Handle = FHSocket;
    if (Event & FD_WRITE) {
        if (FTls) TlsWriteNotified();
        TryToSend();
        // OnDataSent fires only when TryToSend emptied the queue and the handle is still the one
        // this message is for.
        if (FAllSent && OnDataSent && FHSocket == Handle) DoDataSent(Error);
    }
    if (Event & FD_ACCEPT) DoSessionAvailable(Error);
    if ((Event & FD_CLOSE) && FState != wsConnecting) {
        ProcessReadNotification(Error);  // data that came with the close goes first
        if (FHSocket != Handle) return;
        if (FReadLineActive) EndReadLine();
        // FCloseNotified keeps OnSessionClosed to one call per connection. The Close below checks
        // it and skips its own report, and ResetDefaults clears it for the next connection.
        if (OnSessionClosed && !FCloseNotified) {
            FCloseNotified = true;
            DoSessionClosed(Error);
        }
        if (FState != wsClosed) Close();
    }
}

void TCustomWSocket::ChangeState(TSocketState NewState) {
    const TSocketState OldState = FState;
    FState = NewState;
    // Bytes queued for a connection leave with it: they must never go out ahead of the next
    // connection's data.
    if (NewState == wsClosed) {
        DropSendQueue();
        EndTls();
    }
    DoChangeState(OldState, NewState);
    // A single-threaded Wait ends when the awaited state arrives, or when connected was awaited
    // and the socket closed instead.
    if (!FMultiThreaded && FWaitCtrl &&
        (NewState == FAwaitedState || (FAwaitedState == wsConnected && NewState == wsClosed)))
        FWaitCtrl->Stop();
}

void TCustomWSocket::ResetDefaults() {
    // Runs in the constructor and at each close that resets. The assigned flags drop, so Listen
    // needs port and address assigned again. Addr and Port text, TLS settings, events, buffer size
    // and wait control stay as they were.
    FHSocket = INVALID_SOCKET;
    FPortAssigned = false;
    FAddrAssigned = false;
    FAddrResolved = false;
    FProtoAssigned = true;
    FProtoStr = "tcp";
    FProtoNum = IPPROTO_TCP;
    FSocketType = SOCK_STREAM;
    FAddrFamily = AF_INET;
    FState = wsClosed;
    FFlushTimeout = DefaultFlushTimeout;
    FAwaitedState = wsInvalidState;
    FPaused = false;
    // When applied, linger on with timeout 0 asks closesocket for a hard close, which discards
    // unsent data.
    FLingerOnOff = wsLingerOn;
    FLingerTimeout = 0;
    FAllSent = true;
    FLineBuf.clear();
    FLineLen = 0;
    FReadLineActive = false;
    FLineReady = false;
    FReadCount = 0;
    FCloseNotified = false;
    FSockAddr = SOCKADDR_IN{};
    FSockAddr.sin_family = AF_INET;
    FCandidates.clear();
}

bool TCustomWSocket::SetBoolOption(int OptName, int32_t Value, const char* FunctionName) {
    // SOL_SOCKET boolean options take a 32-bit int, nonzero for on; a failure is reported and
    // gives false.
    if (Winsock().setsockopt(FHSocket, SOL_SOCKET, OptName, reinterpret_cast<const char*>(&Value),
                             sizeof Value) == 0)
        return true;
    ReportSocketError(FunctionName);
    return false;
}

void TCustomWSocket::ApplyLingerOption() {
    if (FLingerOnOff == wsLingerNoSet) return;
    if (FHSocket == INVALID_SOCKET) return ReportError("Cannot set linger option at this time");
    // LINGER holds two unsigned shorts: wsLingerOn and wsLingerOff become l_onoff 1 and 0, and the
    // timeout is in seconds.
    const LINGER Linger{static_cast<uint16_t>(FLingerOnOff), static_cast<uint16_t>(FLingerTimeout)};
    if (Winsock().setsockopt(FHSocket, SOL_SOCKET, SO_LINGER,
                             reinterpret_cast<const char*>(&Linger), sizeof Linger) != 0)
        ReportSocketError("setsockopt(SO_LINGER)");
}

void TCustomWSocket::BindLocalPort() {
    // Port 0 and the any-address let the system choose a free local port. getsockname then reads
    // it back in network order, and ntohs turns it into a number such as 8080.
    SOCKADDR_IN Local{};
    Local.sin_family = AF_INET;
    if (Winsock().bind(FHSocket, AsSockAddr(Local), sizeof Local) != 0)
        return ReportErrorFmt("winsock.bind failed, error #%d", Winsock().WSAGetLastError());
    int Len = sizeof Local;
    if (Winsock().getsockname(FHSocket, AsSockAddr(Local), &Len) != 0)
        return ReportErrorFmt("winsock.getsockname failed, error #%d", Winsock().WSAGetLastError());
    FLocalPortNum = TWinsock::ntohs(Local.sin_port);
}

int TCustomWSocket::Listen() {
    // The first missing setting is reported under WSAEINVAL, so that OnError's handler reads that
    // code.
    const char* Missing = !FPortAssigned    ? "listen: port not assigned"
                          : !FProtoAssigned ? "listen: protocol not assigned"
                          : !FAddrAssigned  ? "listen: address not assigned"
                                            : nullptr;
    if (Missing) {
        Winsock().WSASetLastError(WSAEINVAL);
        ReportSocketError(Missing);
        return -1;
    }
    // Resolution happens once, until ResetDefaults clears FAddrResolved at close.
    if (!FAddrResolved) {
        FSockAddr.sin_addr.S_addr = ResolveHost(FAddrStr);
        FAddrResolved = true;
    }
    FHSocket = Winsock().socket(FAddrFamily, FSocketType, FProtoNum);
    if (FHSocket == INVALID_SOCKET) {
        ReportSocketError("socket");
        return -1;
    }
    if (Winsock().bind(FHSocket, AsSockAddr(FSockAddr), sizeof FSockAddr) != 0) {
        // Still closed: no close would release the handle, so release it here.
        const int Err = Winsock().WSAGetLastError();
        ReleaseHandle();
        Winsock().WSASetLastError(Err);
        ReportSocketError("Bind");
        return -1;
    }
    ChangeState(wsBound);
    // A datagram socket can exchange data once it is bound. It therefore passes through listening
    // to connected at once, and OnSessionConnected fires with no error.
    if (FSocketType == SOCK_DGRAM) {
        ChangeState(wsListening);
        ChangeState(wsConnected);
        DoSessionConnected(0);
    } else {
        if (Winsock().listen(FHSocket, 5) != 0) {
            ReportSocketError("Listen");
            return -1;
        }
        ChangeState(wsListening);
    }
    if (Winsock().WSAAsyncSelect(FHSocket, FWindowHandle, WM_SOCKET_NOTIFY, ListenEvents) != 0) {
        ReportSocketError("WSAASyncSelect");
        return -1;
    }
    return 0;
}

SOCKET TCustomWSocket::Accept() {
    if (FState != wsListening) {
        Winsock().WSASetLastError(WSAEINVAL);
        ReportSocketError("not a listening socket");
        return INVALID_SOCKET;
    }
    int Len = sizeof FSockAddr;
    // FSockAddr, which held the listening address, now receives the peer's. The accepted handle is
    // returned and kept in FAcceptedSocket while this socket stays listening.
    FAcceptedSocket = Winsock().accept(FHSocket, AsSockAddr(FSockAddr), &Len);
    if (FAcceptedSocket == INVALID_SOCKET) ReportSocketError("Accept");
    return FAcceptedSocket;
}

void TCustomWSocket::Dup(SOCKET NewHSocket) {
    if (NewHSocket == 0 || NewHSocket == INVALID_SOCKET) {
        Winsock().WSASetLastError(WSAEINVAL);
        return ReportSocketError("Dup");
    }
    EndRace();
    // The current handle is closed with only a state change to closed, without OnSessionClosed.
    if (FState != wsClosed) {
        const int Result = Winsock().closesocket(FHSocket);
        FHSocket = INVALID_SOCKET;
        if (Result != 0) return ReportSocketError("Dup (closesocket)");
        ChangeState(wsClosed);
    }
    FHSocket = NewHSocket;
    // The adopted handle gets this component's linger setting and its notifications, then counts
    // as connected.
    ApplyLingerOption();
    if (Winsock().WSAAsyncSelect(FHSocket, FWindowHandle, WM_SOCKET_NOTIFY, ConnectedEvents) != 0)
        return ReportSocketError("WSAAsyncSelect");
    ChangeState(wsConnected);
}

// Close is graceful: close_notify and a shutdown of both directions go out first. Abort skips both
// and goes straight to closesocket.
void TCustomWSocket::Close() {
    Disconnect(true);
}

void TCustomWSocket::Abort() {
    Disconnect(false);
}

void TCustomWSocket::Disconnect(bool Graceful) {
    EndRace();
    // With no handle, only the state is settled; ResetDefaults runs only when the state was not
    // closed yet.
    if (FHSocket == INVALID_SOCKET) {
        if (FState != wsClosed) {
            ChangeState(wsClosed);
            ResetDefaults();
        }
        return;
    }
    if (FState == wsClosed) return;
    if (Graceful) {
        if (FTls) FTls->Close();
        Shutdown(SD_BOTH);
    }
    const SOCKET Handle = FHSocket;
    // The handle is cleared before closesocket, so notifications pumped in the loop below fail the
    // handle check in HandleSocketNotification.
    FHSocket = INVALID_SOCKET;
    // With a linger timeout set, closesocket on a non-blocking socket can fail with
    // WSAEWOULDBLOCK; pending messages are then pumped and the close is tried again.
    while (Winsock().closesocket(Handle) != 0) {
        FLastError = Winsock().WSAGetLastError();
        if (FLastError != WSAEWOULDBLOCK) return ReportSocketError("Disconnect (closesocket)");
        ProcessPendingMessages();
    }
    ChangeState(wsClosed);
    if (!Destroying() && !FCloseNotified && OnSessionClosed) {
        FCloseNotified = true;
        DoSessionClosed(0);
    }
    ResetDefaults();
}

void TCustomWSocket::ReleaseHandle() {
    Winsock().closesocket(FHSocket);
    FHSocket = INVALID_SOCKET;
}

void TCustomWSocket::Shutdown(int How) {
    if (FHSocket != INVALID_SOCKET) Winsock().shutdown(FHSocket, How);
}

// A mask of 0 cancels the notifications, and FPaused makes HandleSocketNotification drop any
// already queued. Pause and Resume both return the socket library's result, 0 on success.
int TCustomWSocket::Pause() {
    FPaused = true;
    return Winsock().WSAAsyncSelect(FHSocket, FWindowHandle, 0, 0);
}

int TCustomWSocket::Resume() {
    FPaused = false;
    return Winsock().WSAAsyncSelect(FHSocket, FWindowHandle, WM_SOCKET_NOTIFY, ConnectedEvents);
}

// Gives "error" when not connected or when getpeername fails; TSocketAddress holds either family,
// so an IPv6 peer is named too.
std::string TCustomWSocket::GetPeerAddr() {
    if (FState != wsConnected) return "error";
    TSocketAddress Peer;
    int Len = sizeof Peer.Record;
    if (Winsock().getpeername(FHSocket, reinterpret_cast<SOCKADDR*>(&Peer.Record), &Len) != 0) {
        ReportSocketError("GetPeerName");
        return "error";
    }
    Peer.Length = Len;
    return AddressText(Peer);
}

int TCustomWSocket::GetPeerName(SOCKADDR_IN& Name, int& NameLen) {
    if (FState != wsConnected) return -1;
    return Winsock().getpeername(FHSocket, AsSockAddr(Name), &NameLen);
}

std::string TCustomWSocket::GetLocalPort() {
    // Only a bound, connected or listening socket has a local port to report.
    if (FState != wsBound && FState != wsConnected && FState != wsListening) return "error";
    TSocketAddress Local;
    int Len = sizeof Local.Record;
    if (Winsock().getsockname(FHSocket, reinterpret_cast<SOCKADDR*>(&Local.Record), &Len) != 0)
        return "error";
    return std::to_string(TWinsock::ntohs(Local.Port()));
}

int TCustomWSocket::GetSockName(SOCKADDR_IN& Name, int& NameLen) {
    return Winsock().getsockname(FHSocket, AsSockAddr(Name), &NameLen);
}

void TCustomWSocket::ReportError(const std::string& Msg) {
    if (!OnError) throw ESocketException(Msg);
    DoError();
}

void TCustomWSocket::ReportSocketError(const std::string& FunctionName) {
    const int Err = Winsock().WSAGetLastError();
    const std::string Text = "Error " + std::to_string(Err) + " in function " + FunctionName +
                             "\r\n" + SocketErrorText(Err);
    // A reset or a lost connection ends the connection before the report: the race stops, the
    // handle closes and the state turns closed, so OnError's handler sees a closed socket.
    // OnSessionClosed does not fire on this path.
    if (Err == WSAECONNRESET || Err == WSAENOTCONN) {
        EndRace();
        if (FHSocket != INVALID_SOCKET) {
            Winsock().closesocket(FHSocket);
            Winsock().WSASetLastError(Err);  // what OnError's handler asks for is the reported code
        }
        FHSocket = INVALID_SOCKET;
        ChangeState(wsClosed);
    }
    ReportError(Text);
}

void TCustomWSocket::SetWaitCtrl(TWaitControl* Value) {
    // FreeNotification registers this component, so Notification clears FWaitCtrl when the wait
    // control is destroyed; the old one is unregistered first.
    if (Value == FWaitCtrl) return;
    if (FWaitCtrl) RemoveFreeNotification(FWaitCtrl);
    FWaitCtrl = Value;
    if (FWaitCtrl) FreeNotification(FWaitCtrl);
}

void TCustomWSocket::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FWaitCtrl) FWaitCtrl = nullptr;
}

void TCustomWSocket::StopWaitCtrl() {
    if (!FMultiThreaded && FWaitCtrl) FWaitCtrl->Stop();
}

void PumpPendingMessages(bool MultiThreaded) {
    if (MultiThreaded)
        MessagePump();
    else
        ProcessMessages();
}

void TCustomWSocket::ProcessPendingMessages() {
    PumpPendingMessages(FMultiThreaded);
}

bool TCustomWSocket::DoDataAvailable(uint16_t Error) {
    if (!OnDataAvailable) return false;
    OnDataAvailable(this, Error);
    return true;
}

// The Do methods are the virtual hooks behind the events. Each fires its handler when one is
// assigned and does nothing otherwise; DoDataAvailable also returns whether a handler was there.
void TCustomWSocket::DoSessionAvailable(uint16_t Error) {
    if (OnSessionAvailable) OnSessionAvailable(this, Error);
}

void TCustomWSocket::DoSessionConnected(uint16_t Error) {
    if (OnSessionConnected) OnSessionConnected(this, Error);
}

void TCustomWSocket::DoSessionClosed(uint16_t Error) {
    if (OnSessionClosed) OnSessionClosed(this, Error);
}

void TCustomWSocket::DoDataSent(uint16_t Error) {
    if (OnDataSent) OnDataSent(this, Error);
}

void TCustomWSocket::DoChangeState(TSocketState OldState, TSocketState NewState) {
    if (OnChangeState) OnChangeState(this, OldState, NewState);
}

void TCustomWSocket::DoDnsLookupDone(uint16_t Error) {
    if (OnDnsLookupDone) OnDnsLookupDone(this, Error);
}

void TCustomWSocket::DoError() {
    if (OnError) OnError(this);
}
