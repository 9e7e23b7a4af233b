// Persistent connections (THttpCli::SetKeepAlive): a response whose end is known without the
// server's close leaves its connection open, idle, for the next request to the same server.
#include <algorithm>
#include <utility>

#include "core/Text.h"
#include "net/HttpProt.h"
#include "net/WSocket.h"

// Everything that decides where the bytes of a request go: a connection made for one of these
// never carries a request for another.
std::string THttpCli::ServerKey() const {
    return LowerCase(FProto) + "|" + FConnectHost + "|" + FConnectPort + "|" + FHostname + "|" +
           FHostPort + "|" + FProxy;
}

// Runs while no request does (the phase is idle), so that closing a connection kept for another
// server ends nothing. True when the request can go over the kept one.
bool THttpCli::SendOverKeptConnection() {
    const std::string Server = std::exchange(FKeptServer, std::string());
    if (Server.empty()) return false;
    if (FKeepAlive && Server == ServerKey() && FCtrlSocket->State() == wsConnected) return true;
    if (FCtrlSocket->State() != wsClosed) CloseQuietly();
    return false;
}

// The request goes out from a posted message, as on a new connection it goes out from the
// socket's notification: the owner's events never run inside DoRequestAsync. The connection is
// looked at just before: anything that has come since the last response (a stray response, bytes
// past its end, the server's close, bytes a secure session read ahead) answers no request of
// ours, so the request goes on a new connection instead, which is no failure.
void THttpCli::SendKept() {
    if (FPhase != TPhase::Connecting || FState != httpNotConnected || !FOnKeptConnection)
        return;  // aborted meanwhile, or already retrying on a new connection
    if (!FCtrlSocket->Quiet()) {
        FOnKeptConnection = false;
        DropKeptConnection();
        return StartRelocatedRequest();
    }
    SocketSessionConnected(0);
}

// A server may close an idle connection at any time (its keep-alive timeout), even as our
// request is on its way: a request that got no byte of answer on a kept connection is sent once
// more on a new one, as a browser does. True when the retry has started.
bool THttpCli::RetryOnNewConnection() {
    if (!std::exchange(FOnKeptConnection, false)) return false;
    const bool NoAnswer = FHeaderLineCount == 0 && FRcvCnt == 0 &&
                          (FPhase == TPhase::Connecting || FPhase == TPhase::Sending ||
                           FPhase == TPhase::Header);
    if (!NoAnswer) return false;
    DropReceived();
    FSentCount = 0;
    FReceiveError = 0;
    SetState(httpNotConnected);
    SetPhase(TPhase::Connecting);
    PostMessageA(FHandle, WM_HTTP_RELOCATE, 0, 0);
    return true;
}

// Idle: after a kept response's end and before the next request over the connection is sent,
// whatever the phase says by then.
bool THttpCli::KeptAndIdle() const {
    return (FPhase == TPhase::Idle && !FKeptServer.empty()) ||
           (FPhase == TPhase::Connecting && FOnKeptConnection);
}

// Nothing may arrive on an idle connection: bytes there answer no request of ours, and the
// connection cannot be trusted to frame the next response. A secure session's own records
// (a session ticket) give no bytes and keep it.
void THttpCli::DropIdleData() {
    char Buf[256];
    const int32_t N = FCtrlSocket->Receive(Buf, sizeof Buf);
    if (N >= 0 || FCtrlSocket->LastError() != WSAEWOULDBLOCK) DropKeptConnection();
}

// The kept connection goes without a word to the request that may be waiting for it (it then
// connects anew): its close ends nothing.
void THttpCli::DropKeptConnection() {
    FKeptServer.clear();
    if (FCtrlSocket->State() == wsClosed) return;
    FCtrlSocket->OnSessionClosed = nullptr;
    CloseQuietly();
    FCtrlSocket->OnSessionClosed = SocketHandler(&THttpCli::SocketSessionClosed);
}

// A Content-Length ends the body unless chunks or another coding decide it.
bool THttpCli::LengthEndsBody() const {
    return FExpectedLength >= 0 && !FChunked && !FOtherCoding;
}

// Body bytes as they arrive: up to the announced length or the last chunk, everything up to the
// close when neither tells the end.
void THttpCli::TakeBody(const char* Data, int32_t Len) {
    if (FChunked) return TakeChunks(Data, Len);
    if (!LengthEndsBody()) return DeliverBody(Data, Len);
    const auto N = static_cast<int32_t>(std::min<int64_t>(Len, FExpectedLength - FRcvdCount));
    // Bytes past the announced end belong to no document and frame no later response.
    if (N < Len) FPersistent = false;
    if (N > 0) DeliverBody(Data, N);
    if (FPhase == TPhase::Body && FRcvdCount >= FExpectedLength) EndKnownBody();
}

void THttpCli::TakeChunks(const char* Data, int32_t Len) {
    int32_t Used = 0;
    const auto Take = [this](const char* D, int32_t N) {
        DeliverBody(D, N);
        return FPhase == TPhase::Body;
    };
    const TChunkDecoder::TResult R = FChunks.Feed(Data, Len, Take, Used);
    if (FPhase != TPhase::Body) return;  // the body was too large, or a handler failed
    if (R == TChunkDecoder::TResult::Fault)
        return FailResponse("Invalid HTTP response: " + FChunks.Fault());
    if (R != TChunkDecoder::TResult::Done) return;
    if (Used < Len) FPersistent = false;
    FChunked = false;  // whole: the close that may follow cuts nothing
    EndKnownBody();
}

// The body is whole. A persistent connection stays open, idle, unless something already waits
// past the end (a secure session reads ahead of the record it hands out); any other one is
// closed, and its close ends the request as ever, without waiting for the server's.
void THttpCli::EndKnownBody() {
    if (FPersistent && !FCtrlSocket->Quiet()) FPersistent = false;
    if (!FPersistent) return EndConnection();
    DropReceived();
    FOnKeptConnection = false;
    FKeptServer = ServerKey();
    EndRequest();
}

// Ready is posted first: OnDocEnd still comes before the state change, and a failing handler
// cannot leave the component busy.
void THttpCli::EndRequest() {
    SetReady();
    if (FDocChunkCount > 0) TriggerDocEnd();
}
