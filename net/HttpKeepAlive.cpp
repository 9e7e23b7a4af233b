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
// socket's notification: the owner's events never run inside DoRequestAsync.
void THttpCli::SendKept() {
    if (FPhase != TPhase::Connecting || FState != httpNotConnected || !FOnKeptConnection)
        return;  // aborted meanwhile, or already retrying on a new connection
    if (FCtrlSocket->State() != wsConnected) {
        FOnKeptConnection = false;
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

// Nothing may arrive on an idle connection: bytes there answer no request of ours, and the
// connection cannot be trusted to frame the next response. Its end is only its end.
void THttpCli::DropIdleData() {
    char Buf[256];
    const int32_t N = FCtrlSocket->Receive(Buf, sizeof Buf);
    if (N > 0 || (N < 0 && FCtrlSocket->LastError() != WSAEWOULDBLOCK)) {
        FKeptServer.clear();
        CloseQuietly();
    }
}

// Body bytes as they arrive: up to the announced length or the last chunk on a persistent
// connection, everything up to the close otherwise.
void THttpCli::TakeBody(const char* Data, int32_t Len) {
    if (FChunked) return TakeChunks(Data, Len);
    if (!FPersistent) return DeliverBody(Data, Len);
    const auto N = static_cast<int32_t>(std::min<int64_t>(Len, FExpectedLength - FRcvdCount));
    // Bytes past the announced end frame no later response: the connection is not kept.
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

// The body is whole. A persistent connection stays open, idle; any other one is closed, and its
// close ends the request as ever.
void THttpCli::EndKnownBody() {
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
