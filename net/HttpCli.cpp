#include <algorithm>
#include <climits>
#include <utility>

#include "net/HttpProt.h"
#include "net/WSocket.h"

namespace {

const char WindowClassName[] = "HttpCliWindowClass";

}  // namespace

const char* HttpStateName(THttpState State) {
    switch (State) {
        case httpReady:
            return "ready";
        case httpNotConnected:
            return "notConnected";
        case httpDnsLookup:
            return "dnsLookup";
        case httpWaitingHeader:
            return "waitingHeader";
        case httpWaitingBody:
            return "waitingBody";
        case httpAborting:
            return "aborting";
    }
    return "?";
}

THttpCli::THttpCli(TComponent* AOwner) : TComponent(AOwner) {
    AllocateWindow();
    FCtrlSocket = new TWSocket(this);
    FCtrlSocket->OnSessionClosed = SocketHandler(&THttpCli::SocketSessionClosed);
    FCtrlSocket->OnDataAvailable = SocketHandler(&THttpCli::SocketDataAvailable);
    FCtrlSocket->OnSessionConnected = SocketHandler(&THttpCli::SocketSessionConnected);
    FCtrlSocket->OnDataSent = SocketHandler(&THttpCli::SocketDataSent);
    FCtrlSocket->OnDnsLookupDone = SocketHandler(&THttpCli::SocketDnsLookupDone);
}

// An exception from an owner's handler must not go on into the socket, which swallows what its
// read loop's handlers raise: the request would end as a success with its body lost.
std::function<void(TObject*, uint16_t)> THttpCli::SocketHandler(TSocketHandler Handler) {
    return [this, Handler](TObject*, uint16_t Error) {
        try {
            (this->*Handler)(Error);
        } catch (...) {
            HandlerFailed(std::current_exception());
        }
    };
}

// The request cannot go on without the handler that failed, so it ends as a failure with the
// handler's message. The exception itself goes to the Get that waits, or, with none waiting,
// back into message processing through a posted message, where the application's error path
// takes it as any other.
void THttpCli::HandlerFailed(std::exception_ptr Error) {
    std::string Reason = "Unknown error in a handler";
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& E) {
        Reason = E.what();
    } catch (...) {
    }
    const bool First = !FHandlerError;
    if (First) FHandlerError = Error;
    AbortWith(Reason, HandlerFailedError);
    if (First && !FWaiting) PostMessageA(FHandle, WM_HTTP_HANDLER_ERROR, 0, 0);
}

THttpCli::~THttpCli() {
    // The socket's own close and cancel must not call back into a client being torn down.
    FCtrlSocket->OnSessionClosed = nullptr;
    FCtrlSocket->OnDataAvailable = nullptr;
    FCtrlSocket->OnSessionConnected = nullptr;
    FCtrlSocket->OnDataSent = nullptr;
    FCtrlSocket->OnDnsLookupDone = nullptr;
    delete FCtrlSocket;
    if (FHandle) {
        SetWindowLongA(FHandle, 0, 0);
        DestroyWindow(FHandle);
    }
}

void THttpCli::AllocateWindow() {
    WNDCLASSA Class;
    if (!GetClassInfoA(HInstance, WindowClassName, &Class)) {
        Class = WNDCLASSA{};
        Class.lpfnWndProc = &THttpCli::WindowProc;
        Class.cbWndExtra = sizeof(LONG_PTR);
        Class.hInstance = HInstance;
        Class.lpszClassName = WindowClassName;
        if (!RegisterClassA(&Class)) return;
    }
    FHandle = CreateWindowExA(WS_EX_TOOLWINDOW, WindowClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr,
                              nullptr, HInstance, nullptr);
    if (FHandle) SetWindowLongA(FHandle, 0, reinterpret_cast<LONG_PTR>(this));
}

LRESULT THttpCli::WindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* Self = reinterpret_cast<THttpCli*>(GetWindowLongA(Wnd, 0));
    return Self ? Self->WndProc(Msg, WParam, LParam) : DefWindowProcA(Wnd, Msg, WParam, LParam);
}

LRESULT THttpCli::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
        case WM_HTTP_REQUEST_DONE:
            // The request's type and error travel with the message: a new request may have
            // started before it is handled.
            if (OnRequestDone)
                OnRequestDone(this, static_cast<THttpRequest>(WParam),
                              static_cast<uint16_t>(LParam));
            return 0;
        case WM_HTTP_SET_READY:
            SetState(httpReady);
            return 0;
        case WM_HTTP_RELOCATE:
            StartRelocatedRequest();
            return 0;
        case WM_HTTP_SEND_KEPT:
            SendKept();
            return 0;
        case WM_HTTP_HANDLER_ERROR:
            if (FHandlerError) std::rethrow_exception(std::exchange(FHandlerError, nullptr));
            return 0;
        case WM_TIMER:
            if (WParam == HTTP_ERROR_GRACE_TIMER) {
                ErrorGraceExpired();
                return 0;
            }
            if (WParam != HTTP_TIMEOUT_TIMER) break;
            TimerExpired();
            return 0;
    }
    return DefWindowProcA(FHandle, Msg, WParam, LParam);
}

void THttpCli::SetMultiThreaded(bool V) {
    FMultiThreaded = V;
    FCtrlSocket->SetMultiThreaded(V);
}

void THttpCli::SetTimeout(int32_t V) {
    FTimeout = std::clamp(V, 0, INT32_MAX / 1000);
}

void THttpCli::SetState(THttpState NewState) {
    if (NewState == FState) return;
    FState = NewState;
    // Posted before the event, so that a failing handler cannot lose the request's end.
    if (NewState == httpReady)
        PostMessageA(FHandle, WM_HTTP_REQUEST_DONE, FRequestType, FRequestDoneError);
    if (OnStateChange) OnStateChange(this);
}

// The inactivity timer runs exactly while a request does: it is armed when the first phase of a
// request begins and stopped when the request's end has run.
void THttpCli::SetPhase(TPhase NewPhase) {
    if (NewPhase == FPhase) return;
    const TPhase OldPhase = FPhase;
    FPhase = NewPhase;
    if (OldPhase == TPhase::Idle)
        StartTimer();
    else if (NewPhase == TPhase::Idle)
        StopTimer();
}

void THttpCli::SetReady() {
    SetPhase(TPhase::Idle);
    PostMessageA(FHandle, WM_HTTP_SET_READY, 0, 0);
}

void THttpCli::StartTimer() {
    NoteActivity();
    if (FTimeout <= 0 || !FHandle) return;
    FTimeoutMs = static_cast<DWORD>(FTimeout) * 1000;
    SetTimer(FHandle, HTTP_TIMEOUT_TIMER, FTimeoutMs);
}

void THttpCli::NoteActivity() {
    FLastActivity = GetTickCount();
}

void THttpCli::StopTimer() {
    if (!FHandle) return;
    KillTimer(FHandle, HTTP_TIMEOUT_TIMER);
    KillTimer(FHandle, HTTP_ERROR_GRACE_TIMER);
}

// The timer is armed once per quiet period rather than restarted on every notification: each
// expiry checks how long the connection has really been quiet and re-arms for the rest.
void THttpCli::TimerExpired() {
    if (FPhase == TPhase::Idle || FPhase == TPhase::Failing) {
        StopTimer();
        return;
    }
    const DWORD Quiet = GetTickCount() - FLastActivity;
    if (Quiet < FTimeoutMs) {
        SetTimer(FHandle, HTTP_TIMEOUT_TIMER, FTimeoutMs - Quiet);
        return;
    }
    StopTimer();
    AbortWith("Connection timed out", WSAETIMEDOUT);
}

void THttpCli::DoRequestSync(THttpRequest Rq) {
    DoRequestAsync(Rq);
    WaitUntilReady();
    if (FStatusCode >= 400) throw EHttpException(FReasonPhrase, static_cast<uint16_t>(FStatusCode));
}

// WaitMessage handles what already waits without sleeping, so one call a turn is enough: a
// ProcessMessages ahead of it cost every turn a second pass of the event loop. The multithreaded
// pump (PeekMessage's) keeps its pass first.
void THttpCli::PumpOnce() {
    if (FMultiThreaded) PumpPendingMessages(true);
    if (FState != httpReady) WaitMessage();
}

// A handler that fails inside a socket notification has already ended the request; its
// exception is raised here once the component is ready. An exception that leaves the message
// processing itself (a handler of the client's own messages, or another window's) ends the
// request here, so that the component is ready again when the exception reaches the caller.
void THttpCli::WaitUntilReady() {
    FWaiting = true;
    try {
        while (FState != httpReady) PumpOnce();
    } catch (...) {
        Abort();
        while (FState != httpReady) {
            try {
                PumpOnce();
            } catch (...) {
            }
        }
        FWaiting = false;
        FHandlerError = nullptr;
        throw;
    }
    FWaiting = false;
    if (FHandlerError) std::rethrow_exception(std::exchange(FHandlerError, nullptr));
}

void THttpCli::Abort() {
    AbortWith("Connection aborted on request", AbortedError);
}

void THttpCli::AbortWith(const std::string& Reason, uint16_t DoneError) {
    if (FState == httpReady) {
        FKeptServer.clear();
        if (FCtrlSocket->State() != wsClosed) CloseQuietly();
        return;
    }
    const bool WasLookup = FState == httpDnsLookup;
    SetState(httpAborting);
    if (WasLookup) {
        try {
            FCtrlSocket->CancelDnsLookup();
        } catch (...) {
        }
    }
    NoteFailure(Reason, DoneError);
    EndConnection();
}

// Every local failure (no such host, refused, reset, cut short, timed out, aborted) reports status
// 404 with the reason as its phrase: Get raises it as it raises a server's 404, and the windows
// show the phrase in their error box. They rely on that: there is no other failure channel.
void THttpCli::NoteFailure(const std::string& Reason, uint16_t DoneError) {
    if (FPhase != TPhase::Idle) SetPhase(TPhase::Failing);
    FStatusCode = 404;
    FReasonPhrase = Reason;
    FRequestDoneError = DoneError;
}

void THttpCli::CloseQuietly() {
    DropReceived();
    try {
        FCtrlSocket->Close();
    } catch (...) {
    }
}

void THttpCli::EndConnection() {
    if (FCtrlSocket->State() != wsClosed) CloseQuietly();
    // The close ends the request through the socket's notification; with no connection (or a
    // close that could not notify) it ends here, at most once either way.
    SocketSessionClosed(0);
}

void THttpCli::TriggerHeaderBegin() {
    if (OnHeaderBegin) OnHeaderBegin(this);
}

void THttpCli::TriggerHeaderEnd() {
    if (OnHeaderEnd) OnHeaderEnd(this);
}

void THttpCli::TriggerDocBegin() {
    if (OnDocBegin) OnDocBegin(this);
}

void THttpCli::TriggerDocData(const void* Data, int32_t Len) {
    if (OnDocData) OnDocData(this, Data, Len);
}

void THttpCli::TriggerDocEnd() {
    if (OnDocEnd) OnDocEnd(this);
}

void THttpCli::TriggerSendBegin() {
    if (OnSendBegin) OnSendBegin(this);
}

void THttpCli::TriggerSendData(const void* Data, int32_t Len) {
    if (OnSendData) OnSendData(this, Data, Len);
}

void THttpCli::TriggerSendEnd() {
    if (OnSendEnd) OnSendEnd(this);
}
