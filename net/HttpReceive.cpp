#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "core/Text.h"
#include "net/HttpProt.h"
#include "net/WSocket.h"

namespace {

bool IsStatusLine(const std::string& Line) {
    return Line.compare(0, 8, "HTTP/1.0") == 0 || Line.compare(0, 8, "HTTP/1.1") == 0;
}

// Decimal digits, optionally surrounded by blanks, that fit 63 bits.
bool ParseNumber(const std::string& Text, int64_t& Value) {
    const size_t First = Text.find_first_not_of(" \t");
    const size_t Last = Text.find_last_not_of(" \t");
    if (First == std::string::npos) return false;
    int64_t N = 0;
    for (size_t I = First; I <= Last; ++I) {
        if (!std::isdigit(static_cast<unsigned char>(Text[I]))) return false;
        if (N > (INT64_MAX - 9) / 10) return false;
        N = N * 10 + (Text[I] - '0');
    }
    Value = N;
    return true;
}

// An absolute URL names its server: a scheme or a network-path leader, and a host.
bool NamesServer(const std::string& Location, const TUrlParts& Url) {
    return !Url.Host.empty() &&
           (Location.find("://") != std::string::npos || Location.compare(0, 2, "//") == 0);
}

// Responses that never carry a body, whatever length their header announces.
bool HasNoBody(THttpRequest Rq, int32_t Status) {
    return Rq == httpHead || (Status >= 100 && Status < 200) || Status == 204 || Status == 304;
}

}  // namespace

// While a body streams in, one notification takes several receives: each is still a chunk of
// its own, but the socket's readiness query after this handler is paid once per batch rather
// than once per chunk.
void THttpCli::SocketDataAvailable(uint16_t) {
    for (int I = 0; I < ReceiveBatch && ReceiveOnce(); ++I) {
    }
}

bool THttpCli::ReceiveOnce() {
    if (FRcvCnt >= BufferSize - 1) {
        // Never ask the socket for nothing: it would keep notifying.
        if (FState == httpWaitingHeader || FPhase == TPhase::Tunnelling)
            FailResponse("HTTP header line too long");
        else
            DropReceived();
        return false;
    }
    const int32_t Want = BufferSize - FRcvCnt - 1;
    const int32_t N = FCtrlSocket->Receive(FRcvBuf + FRcvCnt, Want);
    if (N < 0 && FCtrlSocket->LastError() != WSAEWOULDBLOCK)
        FReceiveError = static_cast<uint16_t>(FCtrlSocket->LastError());  // judged at the close
    if (FRequestType == httpNone || N <= 0) return false;
    NoteActivity();
    FRcvCnt += N;
    FRcvBuf[FRcvCnt] = 0;
    if (FPhase != TPhase::Body) {
        CutLines();
        return false;
    }
    // Taken out before delivery: a failing handler must not leave the bytes to be sent again.
    FRcvCnt = 0;
    DeliverBody(FRcvBuf, N);
    return N == Want && FPhase == TPhase::Body;
}

void THttpCli::CutLines() {
    while (FRcvCnt > 0) {
        const auto* Lf = static_cast<const char*>(std::memchr(FRcvBuf, '\n', FRcvCnt));
        if (!Lf) break;
        const int32_t P = static_cast<int32_t>(Lf - FRcvBuf) + 1;
        const int32_t Len = P > 1 && FRcvBuf[P - 2] == '\r' ? P - 2 : P - 1;
        FLastLine.assign(FRcvBuf, static_cast<size_t>(Len));
        FRcvCnt -= P;
        std::memmove(FRcvBuf, FRcvBuf + P, static_cast<size_t>(FRcvCnt) + 1);
        if (FPhase == TPhase::Sending || FPhase == TPhase::Header)
            ProcessHeaderLine();
        else if (FPhase == TPhase::Body)
            ProcessBodyData();
        else if (FPhase == TPhase::Tunnelling)
            ProcessTunnelLine();
    }
    if (FRcvCnt >= BufferSize - 1) {
        if (FState == httpWaitingHeader || FPhase == TPhase::Tunnelling)
            FailResponse("HTTP header line too long");
        else
            DropReceived();
    }
}

void THttpCli::ProcessHeaderLine() {
    if (FHeaderLineCount == 0) TriggerHeaderBegin();
    ++FHeaderLineCount;
    if (FLastLine.empty()) {
        EndOfHeader();
        return;
    }
    FHeaderBytes += static_cast<int32_t>(FLastLine.size()) + 2;
    if (FHeaderBytes > MaxHeaderBytes) return FailResponse("HTTP header too long");
    // Binary data where a header should be: no server sent this, and none of it is a document.
    if (FLastLine.find('\0') != std::string::npos)
        return FailResponse("Invalid HTTP response (a zero byte in its header)");
    FRcvdHeader.Add(FLastLine);
    if (IsStatusLine(FLastLine)) {
        ProcessStatusLine();
    } else if (const size_t Colon = FLastLine.find(':'); Colon != std::string::npos) {
        ProcessHeaderField(LowerCase(FLastLine.substr(0, Colon)),
                           Colon + 2 < FLastLine.size() ? FLastLine.substr(Colon + 2) : "");
    }
    if (OnHeaderData) OnHeaderData(this);
}

// The proxy's answer to CONNECT is no document's header: it only opens the tunnel or refuses.
void THttpCli::ProcessTunnelLine() {
    if (FLastLine.empty() && FHeaderLineCount > 0) return EndOfTunnelAnswer();
    FHeaderBytes += static_cast<int32_t>(FLastLine.size()) + 2;
    if (FHeaderBytes > MaxHeaderBytes)
        return FailResponse("The proxy's answer to the tunnel request is too long");
    if (FHeaderLineCount++ > 0) return;
    if (!IsStatusLine(FLastLine))
        return FailResponse("Invalid answer from the proxy to the tunnel request");
    ProcessStatusLine();
}

void THttpCli::EndOfTunnelAnswer() {
    if (FStatusCode < 200 || FStatusCode > 299)
        return FailResponse("The proxy refused the tunnel to " + FHostname + " (" +
                            std::to_string(FStatusCode) + " " + FReasonPhrase + ")");
    // Nothing may come before the server's own first bytes, which only answer ours.
    if (FRcvCnt > 0) return FailResponse("The proxy sent data ahead of the tunnel's");
    FStatusCode = 0;
    FReasonPhrase.clear();
    FHeaderLineCount = 0;
    FHeaderBytes = 0;
    SetPhase(TPhase::Handshaking);
    FCtrlSocket->SetTlsHostName(FHostname);
    FCtrlSocket->StartTls();
}

void THttpCli::ProcessStatusLine() {
    int64_t Code = 0;
    const std::string CodeText = FLastLine.substr(std::min<size_t>(9, FLastLine.size()), 3);
    const bool Digits =
        !CodeText.empty() && std::all_of(CodeText.begin(), CodeText.end(), [](char C) {
            return std::isdigit(static_cast<unsigned char>(C));
        });
    if (!Digits || !ParseNumber(CodeText, Code)) {
        FailResponse("Invalid status code in HTTP response");
        return;
    }
    FStatusCode = static_cast<int32_t>(Code);
    FReasonPhrase = FLastLine.size() > 13 ? FLastLine.substr(13) : "";
}

void THttpCli::ProcessHeaderField(const std::string& Name, const std::string& Value) {
    if (Name == "location") {
        if (!Value.empty()) FLocation = Value;  // an empty one names nowhere to go
    } else if (Name == "content-length") {
        // A bad value is ignored; a good one tells a cut-short body from a whole one.
        if (ParseNumber(Value, FContentLength)) FExpectedLength = FContentLength;
    } else if (Name == "content-type") {
        FContentType = Value;
    } else if (Name == "www-authenticate") {
        FAuthChallenges.Add(Value);
    }
}

void THttpCli::EndOfHeader() {
    FServerAnswered = FLocation.empty() || FStatusCode >= 400;
    // The whole header is read first, so that a 401's challenges reach AuthChallenges; the
    // error's body is no document.
    if (FStatusCode >= 400) {
        DropReceived();
        CloseSocket();
        return;
    }
    if (!FLocation.empty()) return StartRelocation();
    // A program that answers with a page (a CGI named search.exe) is stored as a page, so that
    // the document opens as one; any other content keeps the name the URL gave.
    if (LowerCase(ExtractFileExt(FDocName)) == ".exe" && FContentType == "text/html")
        ReplaceExt(FDocName, "htm");
    if (HasNoBody(FRequestType, FStatusCode)) FExpectedLength = -1;
    if (FMaxBodySize > 0 && FExpectedLength > FMaxBodySize) return FailTooLarge();
    SetState(httpWaitingBody);
    SetPhase(TPhase::Body);
    TriggerHeaderEnd();
    if (FRequestType == httpHead) {
        // Some servers send the body with a HEAD reply all the same: it is no document.
        DropReceived();
        if (FCtrlSocket->State() != wsClosed) CloseSocket();
        return;
    }
    if (FRcvCnt > 0) {
        FLastLine.assign(FRcvBuf, static_cast<size_t>(FRcvCnt));
        FRcvCnt = 0;
        ProcessBodyData();
    }
}

void THttpCli::ProcessBodyData() {
    DeliverBody(FLastLine.data(), static_cast<int32_t>(FLastLine.size()));
}

void THttpCli::DeliverBody(const char* Data, int32_t Len) {
    if (FMaxBodySize > 0 && FRcvdCount + Len > FMaxBodySize) return FailTooLarge();
    if (FDocChunkCount == 0) TriggerDocBegin();
    ++FDocChunkCount;
    FRcvdCount += Len;
    TriggerDocData(Data, Len);
    if (FRcvdStream) FRcvdStream->WriteBuffer(Data, Len);
}

void THttpCli::FailTooLarge() {
    constexpr int64_t MiB = 1024 * 1024;
    FailResponse("Document too large (more than " +
                 (FMaxBodySize % MiB == 0 ? std::to_string(FMaxBodySize / MiB) + " MiB"
                                          : std::to_string(FMaxBodySize) + " bytes") +
                 ")");
}

void THttpCli::FailResponse(const std::string& Reason) {
    NoteFailure(Reason);
    EndConnection();
}

// Only the addressing changes; the document keeps the name derived from the first URL. Returns
// false when the request has ended instead.
bool THttpCli::Relocate(const std::string& Location) {
    std::string Target = Location;
    const std::string Scheme = UrlScheme(Target);
    const std::string Protocol = LowerCase(Scheme);
    if (!Scheme.empty() && Protocol != "http" && Protocol != "https") {
        // Followed as HTTP, a file: or ftp: address would reach the wrong server.
        FailResponse("Relocation to an unsupported protocol (" + Scheme + ")");
        return false;
    }
    if (!Scheme.empty() && Target.compare(Scheme.size() + 1, 2, "//") != 0) {
        // "http:page.htm" is a relative reference; with the other scheme it names no server,
        // and taken as relative it would send in clear text what was meant to be private.
        if (Protocol != LowerCase(FProto)) {
            FailResponse("Relocation to an address without a server (" + Location + ")");
            return false;
        }
        Target.erase(0, Scheme.size() + 1);
    }
    const bool NetworkPath = Target.compare(0, 2, "//") == 0;
    const TUrlParts Url = ParseURL(Target);
    if (Target.front() == '/' && Target.compare(0, 2, "//") != 0) {
        FUrlPath = Target;  // taken as it stands
    } else if (NamesServer(Target, Url)) {
        // Another server: its own port (the scheme's default unless named, never the previous
        // one), "/" when it ends at the host; "//host" keeps the scheme.
        if (!NetworkPath) FProto = Url.Proto;
        FHostname = Url.Host;
        FHostPort = Url.Port;
        FUrlPath = Url.Path.empty() ? "/" : Url.Path;
    } else if (Url.Host.empty() && !Url.Port.empty()) {
        FHostPort = Url.Port;  // ":8080/x": the same host on another port
        FUrlPath = Url.Path;
    } else {
        FUrlPath = ResolveRelativePath(FUrlPath, Target);
    }
    AimRequest();
    return true;
}

// The connection closes first; the request starts again from a posted message, outside the
// socket's notification.
void THttpCli::StartRelocation() {
    DropReceived();  // the rest of this response belongs to no document
    const std::string Location = std::exchange(FLocation, std::string());
    if (FRelocations >= MaxRelocations)
        return FailResponse("Too many relocations (more than " + std::to_string(MaxRelocations) +
                            ")");
    if (!Relocate(Location)) return;
    ++FRelocations;
    SetPhase(TPhase::Relocating);
    FCtrlSocket->OnSessionClosed = SocketHandler(&THttpCli::LocationSessionClosed);
    try {
        FCtrlSocket->Close();
    } catch (...) {
    }
    LocationSessionClosed(0);  // in case the close had nothing to notify
}

void THttpCli::LocationSessionClosed(uint16_t) {
    if (FPhase != TPhase::Relocating) return;
    // The socket's close handler goes back to the normal one when the relocation starts: this
    // runs inside the socket's call of the handler being replaced.
    SetPhase(TPhase::Connecting);
    PostMessageA(FHandle, WM_HTTP_RELOCATE, 0, 0);
    if (OnLocationChange) OnLocationChange(this);
}
