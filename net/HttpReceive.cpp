#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Text.h"
#include "net/HttpProt.h"
#include "net/WSocket.h"

namespace {


bool IsDigit(char C) {
    return std::isdigit(static_cast<unsigned char>(C)) != 0;
}

bool IsBlank(char C) {
    return C == ' ' || C == '\t';
}

// Looked at byte by byte: find_first_of would search the set of blanks once per byte.
bool HoldsBlank(const std::string& Text) {
    return std::any_of(Text.begin(), Text.end(), IsBlank);
}

// A field's value without the optional blanks around it, as TrimBlanks has it, but with no copy:
// most fields are not acted upon.
std::string_view TrimmedBlanks(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
    return Text;
}

// One or more decimal digits, nothing else, that fit 63 bits.
bool ParseDigits(const std::string& Text, int64_t& Value) {
    if (Text.empty() || !std::all_of(Text.begin(), Text.end(), IsDigit)) return false;
    int64_t N = 0;
    for (const char C : Text) {
        if (N > (INT64_MAX - (C - '0')) / 10) return false;
        N = N * 10 + (C - '0');
    }
    Value = N;
    return true;
}

// "HTTP/" and a version number ("1.2", "2", "0.9") that is neither 1.0 nor 1.1, then the end of
// the line or a space: a peer of another version, whose status this client cannot read.
bool IsUnknownVersion(const std::string& Line) {
    if (Line.compare(0, 5, "HTTP/") != 0) return false;
    const std::string Version = Line.substr(5, Line.find(' ') - 5);  // npos - 5 runs to the end
    const auto Digits = [](const std::string& T) {
        return !T.empty() && std::all_of(T.begin(), T.end(), IsDigit);
    };
    const size_t Dot = Version.find('.');
    return Digits(Version.substr(0, Dot)) &&
           (Dot == std::string::npos || Digits(Version.substr(Dot + 1))) && Version != "1.0" &&
           Version != "1.1";
}

// "HTTP/1.0 NNN reason" or "HTTP/1.1 ...": a code of three digits from 100 to 599, then the end
// of the line or a space and the reason, which may be empty. Returns why the line is no status
// line, or empty.
std::string ParseStatusLine(const std::string& Line, int32_t& Code, std::string& Reason) {
    if (Line.compare(0, 5, "HTTP/") != 0) return "no status line";
    const std::string Version = Line.substr(0, Line.find(' '));
    if (Version != "HTTP/1.0" && Version != "HTTP/1.1")
        return "unsupported version (" + Printable(Version, 16) + ")";
    const std::string CodeText = Line.substr(std::min<size_t>(9, Line.size()), 3);
    int64_t Value = 0;
    if (CodeText.size() < 3 || !ParseDigits(CodeText, Value) || Value < 100 || Value > 599 ||
        (Line.size() > 12 && Line[12] != ' '))
        return "invalid status code";
    Code = static_cast<int32_t>(Value);
    Reason = Line.size() > 13 ? Line.substr(13) : "";
    return {};
}

// The items of a comma-separated field value, blanks trimmed; "a," ends with an empty item.
std::vector<std::string> ListItems(const std::string& Value) {
    std::vector<std::string> Items;
    for (size_t From = 0;;) {
        const size_t Comma = Value.find(',', From);
        Items.push_back(TrimBlanks(Value.substr(From, Comma - From)));
        if (Comma == std::string::npos) return Items;
        From = Comma + 1;
    }
}

// A Content-Length value: digits, or a list of the same digits repeated (RFC 9110 section 8.6
// lets a recipient take that as the one length). Returns why it is no length, or empty.
std::string ParseContentLength(const std::string& Value, int64_t& Length) {
    int64_t First = -1;
    for (const std::string& Item : ListItems(Value)) {
        int64_t N = 0;
        if (!ParseDigits(Item, N)) return "Content-Length is no length (" + Printable(Value) + ")";
        if (First >= 0 && N != First)
            return "different Content-Lengths (" + Printable(Value) + ")";
        First = N;
    }
    Length = First;
    return {};
}

// The fields whose values the client acts upon.
bool IsActedUpon(const std::string& Name) {
    return Name == "location" || Name == "content-length" || Name == "content-type" ||
           Name == "www-authenticate";
}

// An absolute URL names its server: a scheme or a network-path leader, and a host.
bool NamesServer(const std::string& Location, const TUrlParts& Url) {
    return !Url.Host.empty() &&
           (Location.find("://") != std::string::npos || Location.compare(0, 2, "//") == 0);
}

// A comma-separated list (Connection) names the token, in any case.
bool HasToken(const std::string& List, const std::string& Token) {
    const std::vector<std::string> Items = ListItems(List);
    return std::any_of(Items.begin(), Items.end(),
                       [&](const std::string& Item) { return LowerCase(Item) == Token; });
}

// 1xx: read and skipped; the final response follows. 0 is the status of an unknown version.
bool IsInterim(int32_t Status) {
    return Status >= 100 && Status < 200;
}

// A proxy's answer to CONNECT that opens the tunnel; any other refuses it.
bool IsTunnelOpened(int32_t Status) {
    return Status >= 200 && Status <= 299;
}

// Final responses that never carry a body, whatever length their header announces.
bool HasNoBody(THttpRequest Rq, int32_t Status) {
    return Rq == httpHead || Status == 204 || Status == 304;
}

}  // namespace

// While a body streams in, one notification takes several receives: each is still a chunk of
// its own, but the socket's readiness query after this handler is paid once per batch rather
// than once per chunk. A read notification comes only with bytes (or the peer's end) waiting, so
// the connection is known alive once per batch, not by a clock read per chunk.
void THttpCli::SocketDataAvailable(uint16_t) {
    NoteActivity();
    if (KeptAndIdle()) return DropIdleData();
    for (int I = 0; I < ReceiveBatch && ReceiveOnce(); ++I) {
    }
}

bool THttpCli::ReceiveOnce() {
    if (FPhase == TPhase::Body && FRcvCnt == 0 && FRequestType != httpNone) return ReceiveBodyPiece();
    if (FRcvCnt >= BufferSize - 1) {
        // Never ask the socket for nothing: it would keep notifying.
        if (FState == httpWaitingHeader || FPhase == TPhase::Tunnelling)
            FailResponse("HTTP header line too long");
        else
            DropReceived();
        return false;
    }
    const int32_t Want = BufferSize - FRcvCnt - 1;
    const int32_t N = ReceiveInto(FRcvBuf + FRcvCnt, Want);
    if (FRequestType == httpNone || N <= 0) return false;
    FRcvCnt += N;
    FRcvBuf[FRcvCnt] = 0;
    if (FPhase != TPhase::Body) {
        CutLines();
        return false;
    }
    // Taken out before delivery: a failing handler must not leave the bytes to be sent again.
    FRcvCnt = 0;
    TakeBody(FRcvBuf, N);
    return N == Want && FPhase == TPhase::Body;
}

int32_t THttpCli::ReceiveInto(char* Buf, int32_t Want) {
    const int32_t N = FCtrlSocket->Receive(Buf, Want);
    if (N < 0 && FCtrlSocket->LastError() != WSAEWOULDBLOCK)
        FReceiveError = static_cast<uint16_t>(FCtrlSocket->LastError());  // judged at the close
    return N;
}

// A body with nothing of the header left over needs no line buffer: it goes straight to delivery.
bool THttpCli::ReceiveBodyPiece() {
    if (!FBodyBuf) FBodyBuf = std::make_unique<char[]>(BodyPieceSize);
    const int32_t N = ReceiveInto(FBodyBuf.get(), BodyPieceSize);
    if (N <= 0) return false;
    TakeBody(FBodyBuf.get(), N);
    return N == BodyPieceSize && FPhase == TPhase::Body;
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
        if (FResponseLines == 0) return FailResponse("Invalid HTTP response: no status line");
        EndOfHeader();
        return;
    }
    FHeaderBytes += static_cast<int32_t>(FLastLine.size()) + 2;
    if (FHeaderBytes > MaxHeaderBytes) return FailResponse("HTTP header too long");
    // Binary data where a header should be: no server sent this, and none of it is a document.
    if (FLastLine.find('\0') != std::string::npos)
        return FailResponse("Invalid HTTP response (a zero byte in its header)");
    if (FResponseLines == 0) FResponseStart = FRcvdHeader.Count();
    FRcvdHeader.Add(FLastLine);
    if (FResponseLines++ == 0)
        ProcessStatusLine();
    else
        TakeFieldLine();
    if (FPhase != TPhase::Header && FPhase != TPhase::Sending) return;  // the line ended it
    if (OnHeaderData) OnHeaderData(this);
}

// The proxy's answer to CONNECT is no document's header: it only opens the tunnel or refuses.
void THttpCli::ProcessTunnelLine() {
    if (FLastLine.empty() && FHeaderLineCount > 0) return EndOfTunnelAnswer();
    FHeaderBytes += static_cast<int32_t>(FLastLine.size()) + 2;
    if (FHeaderBytes > MaxHeaderBytes)
        return FailResponse("The proxy's answer to the tunnel request is too long");
    if (FHeaderLineCount++ > 0) return;
    if (!ParseStatusLine(FLastLine, FStatusCode, FReasonPhrase).empty())
        return FailResponse("Invalid answer from the proxy to the tunnel request");
    // A refusal's header, like an error's, is not waited for beyond its grace.
    if (!IsTunnelOpened(FStatusCode))
        SetTimer(FHandle, HTTP_ERROR_GRACE_TIMER, ErrorHeaderGraceMs);
}

void THttpCli::EndOfTunnelAnswer() {
    if (!IsTunnelOpened(FStatusCode))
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

// Only the first line of a response is its status line; a later line that looks like one is a
// line of its header like any other. A status line of another version keeps the contract callers
// rely on: its status stays 0 and its body is delivered without an error (status 0 is no success).
void THttpCli::ProcessStatusLine() {
    // The kept connection has answered: neither a retry nor a relocation's new connection
    // (which needs its own tunnel) may take it as still unanswered.
    FOnKeptConnection = false;
    FResponse11 = FLastLine.compare(0, 8, "HTTP/1.1") == 0;
    if (IsUnknownVersion(FLastLine)) {
        FStatusCode = 0;
        FReasonPhrase.clear();
        return;
    }
    if (const std::string Fault = ParseStatusLine(FLastLine, FStatusCode, FReasonPhrase);
        !Fault.empty())
        return FailResponse("Invalid HTTP response: " + Fault);
    // The connection would go on in another protocol, which this client never asks for.
    if (FStatusCode == 101) return FailResponse("Invalid HTTP response: a switch of protocols");
    if (FStatusCode >= 400) SetTimer(FHandle, HTTP_ERROR_GRACE_TIMER, ErrorHeaderGraceMs);
}

// A field is acted upon once the next line shows whether it goes on (obsolete line folding,
// which RFC 9112 section 5.2 has a client read as one space).
void THttpCli::TakeFieldLine() {
    if (!FLastLine.empty() && IsBlank(FLastLine.front())) {
        if (!FPendingField.empty()) {
            FPendingField += ' ';
            FPendingField += TrimBlanks(FLastLine);
        }
        return;
    }
    // The field before this line is complete: acted upon from a buffer kept from line to line.
    FActingField.swap(FPendingField);
    FPendingField.assign(FLastLine);
    if (const std::string Fault = ActOnField(FActingField); !Fault.empty()) FailResponse(Fault);
}

// An error response whose header ends early (cut off, or given up on) is still the server's
// answer with its status; its last field is still taken (a 401's challenge), and a fault in it
// changes nothing.
void THttpCli::EndCutErrorHeader() {
    ActOnField(std::exchange(FPendingField, std::string()));
    FServerAnswered = true;
}

// Name, colon, value with optional blanks on both sides (RFC 9110 section 5.5). A line without a
// colon is only recorded; an interim response's fields say nothing of the final one. Returns why
// the response is invalid, or empty.
std::string THttpCli::ActOnField(const std::string& Line) {
    const size_t Colon = Line.find(':');
    if (Colon == std::string::npos || IsInterim(FStatusCode)) return {};
    const std::string Name = LowerCase(Line.substr(0, Colon));
    if (HoldsBlank(Name)) {
        // No blank may stand before the colon; a length or a place read past one is not trusted.
        return IsActedUpon(TrimBlanks(Name))
                   ? "Invalid HTTP response: a blank in the field name (" + Printable(Name) + ")"
                   : std::string();
    }
    return ProcessHeaderField(Name, TrimmedBlanks(std::string_view(Line).substr(Colon + 1)));
}

std::string THttpCli::ProcessHeaderField(const std::string& Name, std::string_view Value) {
    if (Name == "location") {
        if (!Value.empty()) FLocation = Value;  // an empty one names nowhere to go
    } else if (Name == "content-length") {
        return TakeContentLength(std::string(Value));
    } else if (Name == "content-type") {
        FContentType = Value;
    } else if (Name == "www-authenticate") {
        FAuthChallenges.Add(std::string(Value));
    } else if (FKeepAlive && Name == "connection") {
        if (HasToken(std::string(Value), "close")) FConnectionClose = true;
    } else if (Name == "transfer-encoding") {
        // The request asks for no coding: chunks alone are taken apart (identity changes
        // nothing), and a body in any other coding fails rather than arrive still coded.
        if (!FTransferCoding.empty()) FTransferCoding += ", ";
        FTransferCoding += Value;
        const std::string Coding = LowerCase(std::string(Value));
        if (Coding == "chunked" && !FChunked && !FOtherCoding)
            FChunked = true;
        else if (Coding != "identity")
            FOtherCoding = true;
    }
    return {};
}

// The length tells a cut-short body from a whole one, so only a plain one is trusted: anything
// else, or two that differ, fails the response rather than leave a short body undetected.
std::string THttpCli::TakeContentLength(const std::string& Value) {
    int64_t Length = 0;
    std::string Fault = ParseContentLength(Value, Length);
    if (Fault.empty() && FExpectedLength >= 0 && Length != FExpectedLength)
        Fault = "different Content-Lengths (" + std::to_string(FExpectedLength) + ", " +
                std::to_string(Length) + ")";
    if (!Fault.empty()) return "Invalid HTTP response: " + Fault;
    FContentLength = FExpectedLength = Length;
    return {};
}

void THttpCli::EndOfHeader() {
    if (const std::string Fault = ActOnField(std::exchange(FPendingField, std::string()));
        !Fault.empty())
        return FailResponse(Fault);
    if (IsInterim(FStatusCode)) {
        FResponseLines = 0;  // an interim response: the final one follows on the same connection
        return;
    }
    if (FStatusCode == 0) FLocation.clear();  // an unknown status names no relocation
    FServerAnswered = FLocation.empty() || FStatusCode >= 400;
    // The whole header is read first, so that a 401's challenges reach AuthChallenges; the
    // error's body is no document.
    if (FStatusCode >= 400) {
        KillTimer(FHandle, HTTP_ERROR_GRACE_TIMER);
        EndConnection();
        return;
    }
    if (!FLocation.empty()) return StartRelocation();
    // A program that answers with a page (a CGI named search.exe) is stored as a page, so that
    // the document opens as one; any other content keeps the name the URL gave.
    if (LowerCase(ExtractFileExt(FDocName)) == ".exe" && FContentType == "text/html")
        ReplaceExt(FDocName, "htm");
    const bool NoBody = HasNoBody(FRequestType, FStatusCode);
    if (FOtherCoding && !NoBody)
        return FailResponse("Invalid HTTP response: a transfer coding not asked for (" +
                            Printable(FTransferCoding) + ")");
    if (FOtherCoding) FChunked = false;
    if (NoBody) FChunked = false;
    // Chunks decide the end whatever length is announced beside them (RFC 9112 section 6.3),
    // and such a response leaves no connection worth keeping.
    const bool LengthBesideChunks = FChunked && FExpectedLength >= 0;
    if (FChunked) FExpectedLength = -1;
    if (NoBody) FExpectedLength = -1;
    FPersistent = FKeepAlive && FResponse11 && !FConnectionClose && !FOtherCoding &&
                  !LengthBesideChunks && (NoBody || FChunked || FExpectedLength >= 0);
    if (FMaxBodySize > 0 && FExpectedLength > FMaxBodySize) return FailTooLarge();
    SetState(httpWaitingBody);
    SetPhase(TPhase::Body);
    TriggerHeaderEnd();
    if (NoBody) {
        // The response ends with its header; what a server sends after it all the same (a body
        // with a HEAD reply) is no document.
        if (FPersistent && FRcvCnt == 0) return EndKnownBody();
        DropReceived();
        if (FCtrlSocket->State() != wsClosed) CloseSocket();
        return;
    }
    if (FRcvCnt > 0) {
        FLastLine.assign(FRcvBuf, static_cast<size_t>(FRcvCnt));
        FRcvCnt = 0;
        ProcessBodyData();
    } else if (LengthEndsBody() && FExpectedLength == 0) {
        EndKnownBody();
    }
}

void THttpCli::ProcessBodyData() {
    TakeBody(FLastLine.data(), static_cast<int32_t>(FLastLine.size()));
}

void THttpCli::DeliverBody(const char* Data, int32_t Len) {
    if (FMaxBodySize > 0 && FRcvdCount + Len > FMaxBodySize) return FailTooLarge();
    if (FDocChunkCount == 0) {
        TriggerDocBegin();  // may set the stream
        if (FRcvdStream && FExpectedLength > 0) FRcvdStream->Expect(FExpectedLength);
    }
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

// The error header has not ended within its grace: the request ends with the status it has.
void THttpCli::ErrorGraceExpired() {
    KillTimer(FHandle, HTTP_ERROR_GRACE_TIMER);
    if (FPhase == TPhase::Tunnelling && FStatusCode != 0 && !IsTunnelOpened(FStatusCode))
        return EndOfTunnelAnswer();  // the refusal it has
    if ((FPhase != TPhase::Header && FPhase != TPhase::Sending) || FStatusCode < 400) return;
    EndCutErrorHeader();
    EndConnection();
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
    if (const std::string Fault = AimingFault(); !Fault.empty()) {
        FailResponse("Relocation refused: " + Fault);
        return false;
    }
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
