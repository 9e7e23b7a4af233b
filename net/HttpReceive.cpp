#include <algorithm>
#include <cctype>
#include <cstring>

#include "net/HttpProt.h"
#include "net/WSocket.h"

namespace {

std::string Lower(std::string S) {
    std::transform(S.begin(), S.end(), S.begin(), [](unsigned char C) { return std::tolower(C); });
    return S;
}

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
        if (FState == httpWaitingHeader)
            FailResponse("HTTP header line too long");
        else
            DropReceived();
        return false;
    }
    const int32_t Want = BufferSize - FRcvCnt - 1;
    const int32_t N = FCtrlSocket->Receive(FRcvBuf + FRcvCnt, Want);
    if (FRequestType == httpNone || N <= 0) return false;
    NoteActivity();
    FRcvCnt += N;
    FRcvBuf[FRcvCnt] = 0;
    if (FState != httpWaitingBody) {
        CutLines();
        return false;
    }
    // Taken out before delivery: a failing handler must not leave the bytes to be sent again.
    FRcvCnt = 0;
    DeliverBody(FRcvBuf, N);
    return N == Want && FState == httpWaitingBody && !FEnding;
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
        if (FState == httpWaitingHeader || FState == httpWaitingBody) (this->*FLineHandler)();
    }
    if (FRcvCnt >= BufferSize - 1) {
        if (FState == httpWaitingHeader)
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
    FRcvdHeader.Add(FLastLine);
    if (IsStatusLine(FLastLine)) {
        ProcessStatusLine();
    } else if (const size_t Colon = FLastLine.find(':'); Colon != std::string::npos) {
        ProcessHeaderField(Lower(FLastLine.substr(0, Colon)),
                           Colon + 2 < FLastLine.size() ? FLastLine.substr(Colon + 2) : "");
    }
    if (OnHeaderData) OnHeaderData(this);
    if (FStatusCode >= 400 && FCtrlSocket->State() != wsClosed) {
        DropReceived();
        CloseSocket();
    }
}

void THttpCli::ProcessStatusLine() {
    int64_t Code = 0;
    const std::string CodeText = FLastLine.substr(std::min<size_t>(9, FLastLine.size()), 3);
    const bool Digits =
        !CodeText.empty() && std::all_of(CodeText.begin(), CodeText.end(), [](char C) {
            return std::isdigit(static_cast<unsigned char>(C));
        });
    if (!Digits || !ParseNumber(CodeText, Code)) {
        FStatusCode = 404;
        FReasonPhrase = "Invalid status code in HTTP response";
        return;
    }
    FStatusCode = static_cast<int32_t>(Code);
    FReasonPhrase = FLastLine.size() > 13 ? FLastLine.substr(13) : "";
}

void THttpCli::ProcessHeaderField(const std::string& Name, const std::string& Value) {
    if (Name == "location") {
        if (Value.empty()) return;  // names nowhere to go
        Relocate(Value);
        FLocationPending = true;
    } else if (Name == "content-length") {
        ParseNumber(Value, FContentLength);  // informational: a bad value is ignored
    } else if (Name == "content-type") {
        FContentType = Value;
    } else if (Name == "www-authenticate") {
        FAuthChallenges.Add(Value);
    }
}

void THttpCli::EndOfHeader() {
    if (FLocationPending) {
        DropReceived();  // the rest of this response belongs to no document
        if (FRelocations >= MaxRelocations) {
            FLocationPending = false;
            FailResponse("Too many relocations (more than " + std::to_string(MaxRelocations) + ")");
            return;
        }
        ++FRelocations;
        FCtrlSocket->OnSessionClosed = SocketHandler(&THttpCli::LocationSessionClosed);
        try {
            FCtrlSocket->Close();
        } catch (...) {
        }
        if (FLocationPending) LocationSessionClosed(0);  // the close had nothing to notify
        return;
    }
    if (Lower(ExtractFileExt(FDocName)) == ".exe" && FContentType == "text/html")
        ReplaceExt(FDocName, "htm");
    SetState(httpWaitingBody);
    FLineHandler = &THttpCli::ProcessBodyData;
    TriggerHeaderEnd();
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
    if (FDocChunkCount == 0) TriggerDocBegin();
    ++FDocChunkCount;
    FRcvdCount += Len;
    TriggerDocData(Data, Len);
    if (FRcvdStream) FRcvdStream->WriteBuffer(Data, Len);
}

void THttpCli::FailResponse(const std::string& Reason) {
    FStatusCode = 404;
    FReasonPhrase = Reason;
    EndConnection();
}

// Only the addressing changes; the document keeps the name derived from the first URL.
void THttpCli::Relocate(const std::string& Location) {
    if (FProxy.empty() && Location.front() == '/') {
        FPath = Location;
        return;
    }
    const TUrlParts Url = ParseURL(Location);
    const std::string Proto = Url.Proto.empty() ? "http" : Url.Proto;
    const bool Absolute = NamesServer(Location, Url);
    if (!FProxy.empty()) {  // the proxy stays the peer; only the request target changes
        if (Absolute)
            FPath = Url.Path.empty() ? Location + "/" : Location;
        else if (Url.Path.empty())
            FPath = Proto + "://" + FHostname + "/" + Url.Host;
        else if (Url.Host.empty())
            FPath = Proto + "://" + FHostname + Url.Path;
        else
            FPath = Location;
        return;
    }
    FConnectHost = Url.Host;
    FPath = Url.Path;
    if (!Url.Port.empty()) FConnectPort = Url.Port;
    if (Absolute) {
        // Another server: its own port (80 unless named), and "/" when the URL ends at the host.
        if (FPath.empty()) FPath = "/";
        if (Url.Port.empty()) FConnectPort = "80";
        FHostname = FConnectHost;
    } else if (Url.Path.empty()) {
        FPath = Proto + "://" + FHostname + "/" + Url.Host;
        FConnectHost = FHostname;
    } else if (Url.Host.empty()) {
        FPath = Proto + "://" + FHostname + Url.Path;
        FConnectHost = FHostname;
    } else {
        FHostname = FConnectHost;
    }
}

void THttpCli::LocationSessionClosed(uint16_t) {
    // The socket's close handler goes back to the normal one when the relocation starts: this
    // runs inside the socket's call of the handler being replaced.
    FLocationPending = false;
    PostMessageA(FHandle, WM_HTTP_RELOCATE, 0, 0);
    if (OnLocationChange) OnLocationChange(this);
}
