#pragma once
// THttpCli: an event-driven HTTP/1.0 client (HTTP/1.1 over kept connections with KeepAlive on)
// that fetches one document at a time over its own asynchronous socket, plus the blocking Get
// built on it.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/Component.h"
#include "core/Events.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "net/HttpChunks.h"
#include "net/HttpUrl.h"
#include "platform/Windows.h"

class TWSocket;

enum THttpRequest : uint8_t { httpNone = 0, httpGet = 1, httpPost = 2, httpHead = 3 };

enum THttpState : uint8_t {
    httpReady = 0,
    httpNotConnected = 1,
    httpDnsLookup = 2,
    httpWaitingHeader = 3,
    httpWaitingBody = 4,
    httpAborting = 5,
};

// The state's name without its prefix ("waitingBody"), for logs and test messages.
const char* HttpStateName(THttpState State);

using TOnCommand = std::function<void(TObject* Sender, const std::string& S)>;
using TDocDataEvent = std::function<void(TObject* Sender, const void* Buffer, int32_t Len)>;
using THttpRequestDone = std::function<void(TObject* Sender, THttpRequest RqType, uint16_t Error)>;

class EHttpException : public Exception {
public:
    EHttpException(const std::string& Msg, uint16_t ErrorCode)
        : Exception(Msg), FErrorCode(ErrorCode) {}
    uint16_t ErrorCode() const { return FErrorCode; }

private:
    uint16_t FErrorCode;
};

// Messages of the client's hidden window.
constexpr UINT WM_HTTP_REQUEST_DONE = WM_USER + 1;
constexpr UINT WM_HTTP_SET_READY = WM_USER + 2;
constexpr UINT WM_HTTP_RELOCATE = WM_USER + 3;
// Carries an owner's failed handler back into message processing when no Get waits for it.
constexpr UINT WM_HTTP_HANDLER_ERROR = WM_USER + 4;
// Sends the request over the connection kept from the previous one (SetKeepAlive).
constexpr UINT WM_HTTP_SEND_KEPT = WM_USER + 5;
// The inactivity timer; it arrives as WM_TIMER, apart from the private messages.
constexpr UINT_PTR HTTP_TIMEOUT_TIMER = 1;
// The end of the time an error response's header is given to arrive whole (ErrorHeaderGraceMs).
constexpr UINT_PTR HTTP_ERROR_GRACE_TIMER = 2;

class THttpCli : public TComponent {
public:
    static constexpr int BufferSize = 8192;
    // Relocations followed within one request before it fails.
    static constexpr int MaxRelocations = 20;
    // Body receives taken in one read notification at most.
    static constexpr int ReceiveBatch = 32;
    // Header bytes taken within one request before it fails: each line keeps the connection
    // busy, so without a bound an endless header would grow RcvdHeader for ever.
    static constexpr int32_t MaxHeaderBytes = 1024 * 1024;
    // After an error status line the rest of its header (a 401's challenges) is read only for
    // this long: a server that sends the status and then holds the connection must not keep
    // the request waiting for the whole inactivity timeout.
    static constexpr UINT ErrorHeaderGraceMs = 2000;
    // The Error of OnRequestDone (and EHttpException's code) when Abort ended the request, and
    // when an owner's handler raised inside a notification and so ended it.
    static constexpr uint16_t AbortedError = 3;
    static constexpr uint16_t HandlerFailedError = 4;

    explicit THttpCli(TComponent* AOwner = nullptr);
    ~THttpCli() override;

    // Published properties.
    const std::string& URL() const { return FURL; }
    void SetURL(const std::string& V) { FURL = V; }
    const std::string& Proxy() const { return FProxy; }
    void SetProxy(const std::string& V) { FProxy = V; }
    const std::string& ProxyPort() const { return FProxyPort; }
    void SetProxyPort(const std::string& V) { FProxyPort = V; }
    const std::string& Sender() const { return FSender; }
    void SetSender(const std::string& V) { FSender = V; }
    const std::string& Agent() const { return FAgent; }
    void SetAgent(const std::string& V) { FAgent = V; }
    const std::string& Reference() const { return FReference; }
    void SetReference(const std::string& V) { FReference = V; }
    const std::string& Username() const { return FUsername; }
    void SetUsername(const std::string& V) { FUsername = V; }
    const std::string& Password() const { return FPassword; }
    void SetPassword(const std::string& V) { FPassword = V; }
    const std::string& ProxyUsername() const { return FProxyUsername; }
    void SetProxyUsername(const std::string& V) { FProxyUsername = V; }
    const std::string& ProxyPassword() const { return FProxyPassword; }
    void SetProxyPassword(const std::string& V) { FProxyPassword = V; }
    bool NoCache() const { return FNoCache; }
    void SetNoCache(bool V) { FNoCache = V; }
    // Days since 30 December 1899, time of day as the fraction; 0 sends no If-Modified-Since.
    double ModifiedSince() const { return FModifiedSince; }
    void SetModifiedSince(double V) { FModifiedSince = V; }
    // An entity tag sent as If-None-Match; empty sends none. Together with ModifiedSince it lets
    // an owner that holds a copy hear "304 Not Modified" instead of the whole body again.
    const std::string& IfNoneMatch() const { return FIfNoneMatch; }
    void SetIfNoneMatch(const std::string& V) { FIfNoneMatch = V; }
    const std::string& Cookie() const { return FCookie; }
    void SetCookie(const std::string& V) { FCookie = V; }
    const std::string& ContentTypePost() const { return FContentTypePost; }
    void SetContentTypePost(const std::string& V) { FContentTypePost = V; }
    bool MultiThreaded() const { return FMultiThreaded; }
    void SetMultiThreaded(bool V);
    // Seconds without network activity after which a request fails; 0 waits for ever.
    int32_t Timeout() const { return FTimeout; }
    void SetTimeout(int32_t V);
    // Body bytes a request may take before it fails; 0 takes any number. A server that sends
    // without end can then fill neither the disk nor the memory of the owner.
    int64_t MaxBodySize() const { return FMaxBodySize; }
    void SetMaxBodySize(int64_t V) { FMaxBodySize = V < 0 ? 0 : V; }
    // Off (the default): HTTP/1.0, one connection per request, closed once the response ends (at
    // its Content-Length, or at the server's close without one).
    // On: the request says HTTP/1.1, a response whose end is known without the close (a length,
    // chunks, no body) leaves the connection open, and the next request to the same server goes
    // over it, unless anything has arrived on it meanwhile.
    bool KeepAlive() const { return FKeepAlive; }
    void SetKeepAlive(bool V) { FKeepAlive = V; }

    TNotifyEvent OnTrace;
    TNotifyEvent OnHeaderData;
    TOnCommand OnCommand;
    TNotifyEvent OnHeaderBegin;
    TNotifyEvent OnHeaderEnd;
    TNotifyEvent OnDocBegin;
    TDocDataEvent OnDocData;
    TNotifyEvent OnDocEnd;
    TNotifyEvent OnSendBegin;
    TDocDataEvent OnSendData;
    TNotifyEvent OnSendEnd;
    TNotifyEvent OnStateChange;
    THttpRequestDone OnRequestDone;
    TNotifyEvent OnLocationChange;

    // Run-time properties.
    TStream* RcvdStream() const { return FRcvdStream; }
    void SetRcvdStream(TStream* V) { FRcvdStream = V; }
    TStream* SendStream() const { return FSendStream; }
    void SetSendStream(TStream* V) { FSendStream = V; }
    const std::string& DocName() const { return FDocName; }
    int32_t StatusCode() const { return FStatusCode; }
    const std::string& ReasonPhrase() const { return FReasonPhrase; }
    int64_t ContentLength() const { return FContentLength; }
    // The body length the current response announced; -1 when it announced none or has no body
    // (ContentLength keeps an earlier response's value).
    int64_t ExpectedLength() const { return FExpectedLength; }
    const std::string& ContentType() const { return FContentType; }
    TStringList& RcvdHeader() { return FRcvdHeader; }
    // Where the final response's lines start in RcvdHeader: interim responses come before it.
    int ResponseHeaderStart() const { return FResponseStart; }
    TStringList& AuthChallenges() { return FAuthChallenges; }
    int64_t RcvdCount() const { return FRcvdCount; }
    // True once the server's header of the request's final response has been read (a proxy's
    // answer and a relocation's do not count). A request that failed without it never reached a
    // server that answers: no name, no connection, no secure session, no answer in time.
    bool ServerAnswered() const { return FServerAnswered; }
    // True once the current request went out on a connection made for it: to its server, or for
    // an http request through a proxy to the proxy, or for https through a proxy inside the
    // tunnel's secure session. A request that failed without it reached nothing that could answer
    // it: no name, no connection, no secure session, no tunnel.
    bool ServerReached() const { return FServerReached; }
    // True when the current request goes to a proxy that forwards it (http through a proxy), so
    // that its answer may be the proxy's own; false direct and inside a tunnel, where the answer
    // is the server's.
    bool ProxyForwarded() const { return !FProxy.empty() && !Tunnelled(); }
    int32_t SentCount() const { return FSentCount; }
    THttpState State() const { return FState; }
    TWSocket& CtrlSocket() const { return *FCtrlSocket; }

    // Starts a request and returns; it proceeds through notifications.
    void DoRequestAsync(THttpRequest Rq);
    // Starts a request and turns the message loop until it has ended; raises EHttpException for
    // a final status of 400 or more.
    void DoRequestSync(THttpRequest Rq);
    void Get() { DoRequestSync(httpGet); }
    // Ends a running request at once, or closes an idle connection. Never raises, never waits.
    void Abort();

protected:
    virtual void SendCommand(const std::string& Cmd);
    virtual void StartDnsLookup();
    virtual void CloseSocket();
    virtual void TriggerHeaderBegin();
    virtual void TriggerHeaderEnd();
    virtual void TriggerDocBegin();
    virtual void TriggerDocData(const void* Data, int32_t Len);
    virtual void TriggerDocEnd();
    virtual void TriggerSendBegin();
    virtual void TriggerSendData(const void* Data, int32_t Len);
    virtual void TriggerSendEnd();

private:
    // Where the current request is, as the client itself sees it (State is what owners see).
    // Every change goes through SetPhase.
    enum class TPhase : uint8_t {
        Idle,        // no request runs, or its end has run (State becomes ready by a message)
        Connecting,  // looking the server up and connecting to it (over TLS for https, the
                     // handshake included)
        Tunnelling,  // an https request through a proxy: CONNECT is out and the proxy's answer
                     // is being read
        Handshaking, // the proxy opened the tunnel and the TLS handshake runs inside it
        Sending,     // the request header is out and the POST body is going out; reply lines
                     // that arrive meanwhile are header lines
        Header,      // reading the reply header
        Body,        // delivering the body until its announced length or the connection's end
        Relocating,  // the header named another place and the connection is closing; once it has
                     // closed, the request connects again there through WM_HTTP_RELOCATE
        Failing,     // a local failure is recorded; the connection's end only ends the request
    };
    using TSocketHandler = void (THttpCli::*)(uint16_t Error);

    std::function<void(TObject*, uint16_t)> SocketHandler(TSocketHandler Handler);

    static LRESULT WindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void AllocateWindow();
    LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam);
    void SetState(THttpState NewState);
    void SetPhase(TPhase NewPhase);
    void SetReady();

    // Request start, connection, sending and the end of a request (HttpRequest.cpp).
    void SplitRequestUrl();
    void StartRelocatedRequest();
    void StartRelocation();
    void SocketDnsLookupDone(uint16_t Error);
    void ConnectToServer();
    void SocketSessionConnected(uint16_t Error);
    void SendRequest(const std::string& Method, const std::string& Version);
    void SocketDataSent(uint16_t Error);
    void SocketSessionClosed(uint16_t Error);
    void AbortWith(const std::string& Reason, uint16_t DoneError);
    void HandlerFailed(std::exception_ptr Error);
    // Records why the request failed: status 404 and Reason, as every local failure reports.
    void NoteFailure(const std::string& Reason, uint16_t DoneError = 0);
    void CheckResponseWhole(uint16_t Error);
    void AimRequest();
    std::string AimingFault() const;
    std::string Authority() const;
    bool Secure() const;
    const char* DefaultPort() const;
    std::string Origin() const;
    bool ToCredentialOrigin() const;
    bool Tunnelled() const { return Secure() && !FProxy.empty(); }
    void SendTunnelRequest();
    void ProcessTunnelLine();
    void EndOfTunnelAnswer();
    void BecomeReadyAfterFailedStart();
    void CloseQuietly();
    void EndConnection();
    void PumpOnce();
    void WaitUntilReady();

    // Inactivity timer (HttpCli.cpp).
    void StartTimer();
    void NoteActivity();
    void StopTimer();
    void TimerExpired();

    // Reception (HttpReceive.cpp).
    void SocketDataAvailable(uint16_t Error);
    bool ReceiveOnce();
    bool ReceiveBodyPiece();
    int32_t ReceiveInto(char* Buf, int32_t Want);
    void CutLines();
    void ProcessHeaderLine();
    void ProcessStatusLine();
    void TakeFieldLine();
    void EndCutErrorHeader();
    // These return why the response is invalid, or empty.
    std::string ActOnField(const std::string& Line);
    std::string ProcessHeaderField(const std::string& Name, std::string_view Value);
    std::string TakeContentLength(const std::string& Value);
    void EndOfHeader();
    void ErrorGraceExpired();
    void ProcessBodyData();
    void DeliverBody(const char* Data, int32_t Len);
    bool Relocate(const std::string& Location);
    void LocationSessionClosed(uint16_t Error);
    void FailResponse(const std::string& Reason);
    void FailTooLarge();
    void DropReceived() { FRcvCnt = 0; }
    // Persistent connections (HttpKeepAlive.cpp).
    std::string ServerKey() const;
    bool SendOverKeptConnection();
    void SendKept();
    void TakeBody(const char* Data, int32_t Len);
    void TakeChunks(const char* Data, int32_t Len);
    void EndKnownBody();
    void EndRequest();
    bool RetryOnNewConnection();
    bool KeptAndIdle() const;
    void DropIdleData();
    void DropKeptConnection();
    bool LengthEndsBody() const;

    // Published.
    std::string FURL, FProxy, FProxyPort = "80", FSender, FAgent, FReference;
    std::string FUsername, FPassword, FProxyUsername, FProxyPassword;
    bool FNoCache = false;
    double FModifiedSince = 0;
    std::string FIfNoneMatch;
    std::string FCookie, FContentTypePost = "application/x-www-form-urlencoded";
    bool FMultiThreaded = false;
    int32_t FTimeout = 60;
    int64_t FMaxBodySize = 0;
    bool FKeepAlive = false;

    // Run-time.
    TStream* FRcvdStream = nullptr;
    TStream* FSendStream = nullptr;
    std::string FDocName;
    int32_t FStatusCode = 0;
    std::string FReasonPhrase;
    int64_t FContentLength = 0;
    std::string FContentType;
    TStringList FRcvdHeader;
    TStringList FAuthChallenges;
    int64_t FRcvdCount = 0;
    int32_t FSentCount = 0;
    THttpState FState = httpReady;

    // Internal.
    TWSocket* FCtrlSocket = nullptr;
    HWND FHandle = nullptr;
    std::string FHostname, FConnectHost, FConnectPort, FPath;
    // The URL being fetched, relocations included: its scheme, the port it names (empty for the
    // default) and its path with the query; FPath is the request target made from them.
    std::string FProto, FHostPort, FUrlPath;
    // The user and password of the request's own URL: they are this request's alone, never
    // stored as Username / Password for the next one.
    std::string FUrlUser, FUrlPass;
    // Scheme, host and port of the URL the caller set: Authorization and Cookie go to that origin
    // alone, never to a relocation elsewhere (least of all from https to http).
    std::string FCredentialOrigin;
    THttpRequest FRequestType = httpNone;
    uint16_t FRequestDoneError = 0;
    TMemoryStream FRequestStream;
    char FSendBuffer[BufferSize];
    // Where the POST body starts in SendStream: a relocated POST sends it again from there.
    int64_t FSendStart = 0;

    char FRcvBuf[BufferSize];
    int32_t FRcvCnt = 0;
    // A body is read in pieces larger than a header line's buffer: each piece is a system call,
    // and a download into memory would otherwise spend most of its time making them. Made at
    // the first body, so a client that never gets one does not carry it.
    static constexpr int32_t BodyPieceSize = 128 * 1024;
    std::unique_ptr<char[]> FBodyBuf;
    std::string FLastLine;
    int32_t FHeaderLineCount = 0;
    // Lines of the response being read (interim ones each start again at 0): its first is its
    // status line, and no other line is.
    int32_t FResponseLines = 0;
    int FResponseStart = 0;  // the index in FRcvdHeader of the current response's status line
    // The latest field line, acted upon once the next line shows it is not continued (a line
    // that starts with a blank continues it, joined with one space).
    std::string FPendingField;
    std::string FActingField;  // the field acted upon now, its buffer kept from line to line
    int32_t FHeaderBytes = 0;
    int32_t FDocChunkCount = 0;
    // The value of the current reply's location line; a relocation is pending while it is set.
    std::string FLocation;
    // The body length the current response announced, -1 when it announced none or has no body.
    int64_t FExpectedLength = -1;
    // A receive that failed (a reset seen by recv before the close notification).
    uint16_t FReceiveError = 0;
    bool FServerAnswered = false;
    bool FServerReached = false;
    // A Get is turning the message loop for the current request.
    bool FWaiting = false;

    TPhase FPhase = TPhase::Idle;
    int32_t FRelocations = 0;
    DWORD FTimeoutMs = 0;
    DWORD FLastActivity = 0;
    // An owner's exception from inside a socket notification, for Get to raise.
    std::exception_ptr FHandlerError;

    // What the current response says of its connection (Connection is read only with KeepAlive
    // on).
    bool FResponse11 = false;
    bool FConnectionClose = false;
    bool FChunked = false;
    bool FOtherCoding = false;
    // The response's Transfer-Encoding values as they came, for the reason it fails with.
    std::string FTransferCoding;
    // The response ends at its known end and the connection stays open for the next request.
    bool FPersistent = false;
    TChunkDecoder FChunks;
    // The server the open connection leads to (empty: none kept), and whether the current
    // request went over a kept connection and so may be retried once on a new one.
    std::string FKeptServer;
    bool FOnKeptConnection = false;
};
