#pragma once
// The asynchronous socket component: one stream or datagram socket whose readiness arrives as
// messages at a hidden window and leaves as events. Everything runs on the creating thread. A
// stream connects to IPv4 and IPv6 addresses; to several at once (a name's), it races attempts and
// keeps the first connection made (net/ConnectRace.h). Datagrams and listening keep to IPv4.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Events.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "net/ConnectRace.h"
#include "net/SocketAddress.h"
#include "net/WSockbuf.h"
#include "net/WaitControl.h"
#include "platform/Windows.h"
#include "platform/Winsock.h"

class TTlsSession;

// The English text of a socket-library error code; "Not a WinSock error" for any other value.
std::string SocketErrorText(int32_t ErrCode);

// Handles every message waiting in the calling thread's queue, then returns.
void MessagePump();
// Handles the waiting messages: with the thread's own pump for a component on a thread of its
// own, in the application's loop otherwise.
void PumpPendingMessages(bool MultiThreaded);

enum TSocketState : uint8_t {
    wsInvalidState = 0,
    wsOpened = 1,
    wsBound = 2,
    wsConnecting = 3,
    wsConnected = 4,
    wsAccepting = 5,
    wsListening = 6,
    wsClosed = 7
};
// The state's name without its prefix ("connected"), for logs and test messages.
const char* SocketStateName(TSocketState State);

enum TSocketSendFlags : uint8_t { wsSendNormal = 0, wsSendUrgent = 1 };
enum TSocketLingerOnOff : uint8_t { wsLingerOff = 0, wsLingerOn = 1, wsLingerNoSet = 2 };

using TDataAvailable = std::function<void(TObject* Sender, uint16_t Error)>;
using TDataSent = std::function<void(TObject* Sender, uint16_t Error)>;
using TSessionClosed = std::function<void(TObject* Sender, uint16_t Error)>;
using TSessionAvailable = std::function<void(TObject* Sender, uint16_t Error)>;
using TSessionConnected = std::function<void(TObject* Sender, uint16_t Error)>;
using TDnsLookupDone = std::function<void(TObject* Sender, uint16_t Error)>;
using TChangeState =
    std::function<void(TObject* Sender, TSocketState OldState, TSocketState NewState)>;

class ESocketException : public Exception {
public:
    using Exception::Exception;
};

// The messages the socket library posts to a component's window.
constexpr UINT WM_SOCKET_NOTIFY = WM_USER + 1;
constexpr UINT WM_SOCKET_DNS_DONE = WM_USER + 2;
constexpr UINT WM_SOCKET_DNS6_DONE = WM_USER + 3;
// Posted to itself when every attempt of a connection race has failed, so that the failure is
// reported outside the call that found it.
constexpr UINT WM_SOCKET_RACE_LOST = WM_USER + 4;
// The timer that starts the next attempt of a connection race.
constexpr UINT_PTR SOCKET_RACE_TIMER = 1;

// A window message as the component's WndProc sees it.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

class TCustomWSocket : public TComponent {
public:
    // Longest names handed to the socket library: a host name, a service or protocol name.
    static constexpr size_t MaxHostNameLen = 255;
    static constexpr size_t MaxServiceNameLen = 31;
    static constexpr int32_t DefaultFlushTimeout = 60;

    explicit TCustomWSocket(TComponent* AOwner = nullptr);
    ~TCustomWSocket() override;

    // Resolution.
    // A host name, or an address of either family (an IPv6 one bare or in brackets).
    const std::string& Addr() const { return FAddrStr; }
    void SetAddr(const std::string& Value);
    // Addresses to connect a stream to, all of one host (DnsResultList): a connection races
    // them. Addr becomes the first.
    void SetAddrList(const TStringList& Addresses);
    const std::string& Port() const { return FPortStr; }
    void SetPort(const std::string& Value);
    const std::string& Proto() const { return FProtoStr; }
    void SetProto(const std::string& Value);
    // What DnsLookup found: the IPv4 addresses first (dotted), then the IPv6 ones ("::1"); the
    // result is the first of them. Both families are looked up at once.
    const std::string& DnsResult() const { return FDnsResult; }
    const TStringList& DnsResultList() const { return FDnsResultList; }
    // The address of Host in network order; raises when it names no host.
    uint32_t ResolveHost(const std::string& Host);
    virtual void DnsLookup(const std::string& HostName);
    virtual void CancelDnsLookup();

    // Connection.
    TSocketState State() const { return FState; }
    // Bytes received since the connection was made; 64 bits, so a long download never wraps.
    int64_t ReadCount() const { return FReadCount; }
    int32_t RcvdCount();
    int32_t LastError() const { return FLastError; }
    // The addresses the last connection raced in vain, each with its error ("[::1]:8080",
    // WSAECONNREFUSED); empty after a connection to one IPv4 address.
    const std::vector<TConnectFailure>& ConnectFailures() const { return FConnectFailures; }
    virtual void Connect();
    virtual void Close();
    virtual void Abort();
    virtual int Listen();
    virtual SOCKET Accept();
    virtual void Dup(SOCKET NewHSocket);
    virtual void Shutdown(int How);
    virtual int Pause();
    virtual int Resume();
    virtual std::string GetPeerAddr();
    virtual int GetPeerName(SOCKADDR_IN& Name, int& NameLen);
    virtual std::string GetLocalPort();
    virtual int GetSockName(SOCKADDR_IN& Name, int& NameLen);

    // Transfer.
    virtual int32_t Send(const void* Data, int32_t Len);
    virtual int32_t SendStr(const std::string& Str);
    virtual int Receive(void* Buffer, int BufferSize);
    virtual int ReceiveFrom(void* Buffer, int BufferSize, SOCKADDR_IN& From, int& FromLen);
    TSocketSendFlags SendFlags();
    void SetSendFlags(TSocketSendFlags Value);
    virtual void Flush();
    virtual bool Wait(int32_t Timeout, TSocketState AwaitedState);
    virtual void ReadLine(int32_t Timeout, std::string& Buffer);
    virtual void AwaitClose();
    // True when nothing has arrived on the connected stream and its peer has not ended it: what
    // a client looks at before it sends over a connection it kept idle. It takes nothing: on a
    // plain connection the socket is peeked; a secure session counts what it has read ahead, and
    // takes only records of its own (a session ticket).
    bool Quiet();

    // TLS (WSocketTls.cpp). With TLS enabled, a stream connection stays connecting after the TCP
    // connection is made until the handshake is done: only then does the state become connected
    // and OnSessionConnected fire, and from then on Send and Receive carry plaintext. A
    // handshake that fails gives what a refused connection gives (OnSessionConnected with an
    // error, then the close), with TlsFailure saying why. The server's certificate must chain to
    // the system's trust store and name TlsHostName (Addr when that is empty).
    bool TlsEnabled() const { return FTlsEnabled; }
    void SetTlsEnabled(bool Value) { FTlsEnabled = Value; }
    const std::string& TlsHostName() const { return FTlsHostName; }
    void SetTlsHostName(const std::string& Value) { FTlsHostName = Value; }
    // Secures a connection already made (the tunnel a proxy's CONNECT opened): the handshake
    // runs over it and OnSessionConnected fires again when it ends, as above.
    virtual void StartTls();
    // True once a handshake has ended well, until the connection closes.
    bool TlsEstablished() const;
    // True when the handshake resumed a session made earlier with the same server (name, address
    // and port) rather than running in full.
    bool TlsResumed() const;
    // Why the last handshake or secure session failed, as a sentence a user can act on.
    const std::string& TlsFailure() const { return FTlsFailure; }

    // Settings.
    bool MultiThreaded() const { return FMultiThreaded; }
    void SetMultiThreaded(bool Value) { FMultiThreaded = Value; }
    TWaitControl* WaitCtrl() const { return FWaitCtrl; }
    void SetWaitCtrl(TWaitControl* Value);
    int32_t FlushTimeout() const { return FFlushTimeout; }
    void SetFlushTimeout(int32_t Value) { FFlushTimeout = Value; }
    TSocketLingerOnOff LingerOnOff() const { return FLingerOnOff; }
    void SetLingerOnOff(TSocketLingerOnOff Value) { FLingerOnOff = Value; }
    int32_t LingerTimeout() const { return FLingerTimeout; }
    void SetLingerTimeout(int32_t Value) { FLingerTimeout = Value; }

    bool AddrAssigned() const { return FAddrAssigned; }
    bool AddrResolved() const { return FAddrResolved; }
    bool PortAssigned() const { return FPortAssigned; }
    bool ProtoAssigned() const { return FProtoAssigned; }
    SOCKET HSocket() const { return FHSocket; }
    SOCKET AcceptedSocket() const { return FAcceptedSocket; }
    HWND WindowHandle() const { return FWindowHandle; }
    int32_t PortNum() const { return FPortNum; }
    int32_t LocalPortNum() const { return FLocalPortNum; }
    int32_t ProtoNum() const { return FProtoNum; }
    int32_t SocketType() const { return FSocketType; }
    const SOCKADDR_IN& SockAddr() const { return FSockAddr; }
    // The send queue, oldest chunk first.
    const std::deque<std::unique_ptr<TBuffer>>& BufList() const { return FBufList; }
    bool AllSent() const { return FAllSent; }

    // The seconds/microseconds helpers of the socket library's time values.
    struct TTimeVal {
        int32_t Sec = 0;
        int32_t USec = 0;
    };
    virtual bool TimeValIsSet(const TTimeVal& T) const { return T.Sec != 0 || T.USec != 0; }
    virtual void TimeValClear(TTimeVal& T) const { T = TTimeVal{}; }
    virtual bool TimeValCompare(const TTimeVal& A, const TTimeVal& B, bool Equal) const {
        return (A.Sec == B.Sec && A.USec == B.USec) ? Equal : !Equal;
    }

    TSessionAvailable OnSessionAvailable;
    TSessionConnected OnSessionConnected;
    TSessionClosed OnSessionClosed;
    TChangeState OnChangeState;
    TDataAvailable OnDataAvailable;
    TDataSent OnDataSent;
    TNotifyEvent OnLineTooLong;
    TDnsLookupDone OnDnsLookupDone;
    TNotifyEvent OnError;

protected:
    virtual void WndProc(TMessage& Message);
    virtual void ResetDefaults();
    virtual void BindLocalPort();
    // Fires OnError when assigned and returns (the caller then ends its operation); raises
    // ESocketException with Msg otherwise.
    virtual void ReportError(const std::string& Msg);
    template <class... TArgs>
    void ReportErrorFmt(const char* Fmt, TArgs... Args) {
        ReportError(Format(Fmt, Args...));
    }
    // Reports the socket library's last error for the named function.
    void ReportSocketError(const std::string& FunctionName);

    virtual bool DoDataAvailable(uint16_t Error);
    virtual void DoSessionAvailable(uint16_t Error);
    virtual void DoSessionConnected(uint16_t Error);
    virtual void DoSessionClosed(uint16_t Error);
    virtual void DoDataSent(uint16_t Error);
    virtual void DoChangeState(TSocketState OldState, TSocketState NewState);
    virtual void DoDnsLookupDone(uint16_t Error);
    virtual void DoError();

    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    static LRESULT SocketWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    static HWND AllocateSocketWindow(TCustomWSocket* Socket);

    void HandleSocketNotification(const TMessage& Message);
    void HandleDnsLookupDone(const TMessage& Message);
    void HandleDns6LookupDone(const TMessage& Message);
    void EndDnsLookupHalf();
    void DropDnsLookups();
    std::vector<TSocketAddress> ResolveStreamHost(const std::string& Host);

    // The connection race (WSocketConnect.cpp).
    void StartRace();
    void StartNextAttempt();
    SOCKET OpenAttempt(const TSocketAddress& Address, int* Error);
    bool SetStreamOptions(SOCKET S);
    void AttemptEnded(SOCKET S, int Error);
    void WinRace(SOCKET S);
    void RaceLost();
    void EndRace();
    void ChangeState(TSocketState NewState);
    void Disconnect(bool Graceful);
    void ApplyLingerOption();
    bool SetBoolOption(int OptName, int32_t Value, const char* FunctionName);
    void StopWaitCtrl();
    // Waits in the application's loop or the thread's pump, as MultiThreaded says.
    void ProcessPendingMessages();
    void RunWaitCtrl(int32_t Timeout);
    bool BeforeDeadline(DWORD Start, int32_t TimeoutSeconds) const;
    void ReleaseHandle();

    void QueueSendData(const void* Data, int32_t Len);
    void TryToSend();
    void DropSendQueue();
    void ProcessReadNotification(uint16_t Error);
    void BeginReadLine();
    void EndReadLine();
    void ReadLineStep();
    bool QueryReadable(uint32_t& Count);

    void BeginTls();
    void TlsHandshakeStep(int Event);
    void TlsHandshakeEnded(bool Established);
    int TlsReceive(void* Buffer, int BufferSize);
    int TlsSend(const char* Data, int Len);
    void TlsReadNotified();
    void TlsWriteNotified();
    void PostTlsNotification(long Event, int Error = 0);
    int TlsBrokeDown();
    void EndTls();

    SOCKET FHSocket = INVALID_SOCKET;
    bool FPortAssigned = false;
    bool FAddrAssigned = false;
    bool FAddrResolved = false;
    bool FProtoAssigned = true;
    std::string FProtoStr = "tcp";
    std::string FAddrStr;
    std::string FPortStr;
    int32_t FPortNum = 0;
    int32_t FLocalPortNum = 0;
    int32_t FProtoNum = IPPROTO_TCP;
    int32_t FSocketType = SOCK_STREAM;
    std::string FDnsResult;
    TStringList FDnsResultList;
    int32_t FAddrFamily = AF_INET;
    SOCKET FAcceptedSocket = INVALID_SOCKET;
    TSocketState FState = wsClosed;
    int32_t FFlushTimeout = DefaultFlushTimeout;
    std::deque<std::unique_ptr<TBuffer>> FBufList;
    int32_t FBufSize = TBuffer::DefaultSize;
    int32_t FSendFlagsValue = 0;
    bool FMultiThreaded = false;
    TWaitControl* FWaitCtrl = nullptr;
    TSocketState FAwaitedState = wsInvalidState;
    int32_t FLastError = 0;
    bool FPaused = false;
    TSocketLingerOnOff FLingerOnOff = wsLingerOn;
    int32_t FLingerTimeout = 0;
    bool FAllSent = true;
    std::string FLineBuf;
    int32_t FLineLen = 0;
    bool FReadLineActive = false;
    bool FLineReady = false;  // a line has ended and was not handed out yet
    int64_t FReadCount = 0;
    // The last Receive of a stream got less than it asked for: nothing more was waiting then.
    bool FReceivedAll = false;
    bool FCloseNotified = false;
    HWND FWindowHandle = nullptr;
    alignas(HOSTENT) char FDnsBuffer[MAXGETHOSTSTRUCT + 1] = {};
    HANDLE FDnsLookupHandle = nullptr;
    // The IPv6 half of DnsLookup, which runs beside the IPv4 one; what each half found waits here
    // until both are in.
    alignas(ADDRINFOA) char FDns6Buffer[MAXGETADDRINFOSTRUCT] = {};
    HANDLE FDns6LookupHandle = nullptr;
    int FDns4Error = 0, FDns6Error = 0;
    std::vector<std::string> FDns4Found, FDns6Found;
    // What a stream connects to: Addr's address, or those of its name, or SetAddrList's.
    std::vector<TSocketAddress> FCandidates;
    std::unique_ptr<TConnectRace> FRace;  // while a race runs
    std::vector<TConnectFailure> FConnectFailures;
    SOCKADDR_IN FSockAddr{};
    bool FTlsEnabled = false;
    std::string FTlsHostName;
    std::string FTlsFailure;
    // The secure session over the current connection; null on a plain one, which so pays nothing.
    std::unique_ptr<TTlsSession> FTls;
};

// The published component: everything is in TCustomWSocket.
class TWSocket : public TCustomWSocket {
public:
    using TCustomWSocket::TCustomWSocket;
};
