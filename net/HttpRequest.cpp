#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/Text.h"
#include "net/HttpProt.h"
#include "net/SocketAddress.h"
#include "net/WSocket.h"

namespace {
// Each error with the addresses that failed with it, in the order they were tried:
// "Connection refused ([::1]:8080, 127.0.0.1:8080)".
std::string ConnectFailureText(const std::vector<TConnectFailure>& Failures) {
    std::vector<std::pair<int, std::string>> Groups;
    for (const TConnectFailure& F : Failures) {
        auto It = std::find_if(Groups.begin(), Groups.end(),
                               [&F](const auto& G) { return G.first == F.Error; });
        if (It == Groups.end())
            Groups.emplace_back(F.Error, F.Address);
        else
            It->second += ", " + F.Address;
    }
    std::string Text;
    for (const auto& [Error, Addresses] : Groups)
        Text += (Text.empty() ? "" : "; ") + SocketErrorText(Error) + " (" + Addresses + ")";
    return Text;
}
}  // namespace

void THttpCli::DoRequestAsync(THttpRequest Rq) {
    if (FState != httpReady) throw EHttpException("HTTP component is busy", 1);
    if (Rq == httpPost && !FSendStream)
        throw EHttpException("HTTP component has nothing to post", 2);
    FRcvdHeader.Clear();
    FResponseStart = 0;
    FRequestType = Rq;
    FRequestDoneError = 0;
    FCtrlSocket->OnSessionClosed = SocketHandler(&THttpCli::SocketSessionClosed);
    FHandlerError = nullptr;
    FRelocations = 0;
    FLocation.clear();
    DropReceived();
    FOnKeptConnection = false;
    try {
        SetState(httpNotConnected);
        FDocName.clear();
        FStatusCode = 0;
        FServerAnswered = false;
        FServerReached = false;
        FRcvdCount = 0;
        FSentCount = 0;
        FHeaderLineCount = 0;
        FHeaderBytes = 0;
        FDocChunkCount = 0;
        FSendStart = Rq == httpPost ? FSendStream->Position() : 0;
        SplitRequestUrl();
        const bool Kept = SendOverKeptConnection();
        SetPhase(TPhase::Connecting);
        if (const std::string Fault = AimingFault(); !Fault.empty()) {
            NoteFailure(Fault);
            EndConnection();
            return;
        }
        if (Kept) {
            FOnKeptConnection = true;
            PostMessageA(FHandle, WM_HTTP_SEND_KEPT, 0, 0);
            return;
        }
        StartDnsLookup();
    } catch (...) {
        BecomeReadyAfterFailedStart();
        throw;
    }
}

// A request that could not start leaves nothing running: the caller gets the exception and may
// issue the next request at once.
void THttpCli::BecomeReadyAfterFailedStart() {
    SetPhase(TPhase::Idle);
    try {
        FCtrlSocket->CancelDnsLookup();
    } catch (...) {
    }
    if (FCtrlSocket->State() != wsClosed) CloseQuietly();
    SetState(httpReady);
}

void THttpCli::SplitRequestUrl() {
    const TUrlParts Url = ParseURL(FURL);
    FProto = Url.Proto.empty() ? "http" : Url.Proto;
    FHostname = Url.Host;
    FHostPort = Url.Port;
    FUrlPath = Url.Path;
    FUrlUser = Url.User;
    FUrlPass = Url.Pass;
    FDocName = DocNameFromPath(Url.Path);
    FCredentialOrigin = Origin();
    AimRequest();
}

// The server as the Host line and a proxy's request target name it: the port only when it is
// not the scheme's default, so that every request to port 80 reads as it always has.
std::string THttpCli::Authority() const {
    std::string A = FHostname;
    if (!FHostPort.empty() && FHostPort != DefaultPort()) A.append(":").append(FHostPort);
    return A;
}

// Asked several times a request: compared in place rather than through a lower-case copy.
bool THttpCli::Secure() const {
    constexpr std::string_view Https = "https";
    return FProto.size() == Https.size() &&
           std::equal(FProto.begin(), FProto.end(), Https.begin(), [](char C, char L) {
               return (C >= 'A' && C <= 'Z' ? char(C + 32) : C) == L;
           });
}

const char* THttpCli::DefaultPort() const {
    return Secure() ? "443" : "80";
}

// Where the URL being fetched leads, as curl compares it before it sends credentials on: the
// scheme and host in lower case and the port the connection really goes to.
std::string THttpCli::Origin() const {
    return LowerCase(FProto) + "://" + LowerCase(FHostname) + ":" +
           (FHostPort.empty() ? DefaultPort() : FHostPort);
}

// The request target and the peer to connect to, from the URL being fetched and the proxy. An
// https request names only its path: through a proxy it travels inside a tunnel to the server.
void THttpCli::AimRequest() {
    if (FProxy.empty() || Secure()) {
        FPath = FUrlPath;
        // Not an assignment of "/": g++ 12 sees a false overlap (-Wrestrict) in that one.
        if (FPath.empty()) FPath.push_back('/');
    }
    if (FProxy.empty()) {
        FConnectHost = FHostname;
        FConnectPort = FHostPort.empty() ? DefaultPort() : FHostPort;
        return;
    }
    if (!Secure()) {
        FPath = FProto;
        FPath.append("://").append(Authority()).append(FUrlPath);
    }
    const TUrlParts ProxyUrl = ParseURL(FProxy);
    FConnectHost = ProxyUrl.Host;
    FConnectPort = ProxyUrl.Port.empty() ? FProxyPort : ProxyUrl.Port;
}

// Why the request cannot go where it is aimed, or empty. A port is checked here because the socket
// would wrap a large one or look letters up as a service name; a host because it stands in the
// request's lines as it is.
std::string THttpCli::AimingFault() const {
    // The URL's port may be left out; the one to connect to is the default then.
    for (const std::string* Port : {&FHostPort, &FConnectPort})
        if (Port == &FConnectPort || !Port->empty())
            if (!IsPortNumber(*Port)) return "Invalid port number (" + Printable(*Port) + ")";
    // A bracket starts an IPv6 address and nothing else.
    for (const std::string* Host : {&FHostname, &FConnectHost})
        if (!IsPlainHostName(*Host) || (Host->compare(0, 1, "[") == 0 && !IsBracketedIpv6(*Host)))
            return "Invalid host name (" + Printable(*Host) + ")";
    return {};
}

void THttpCli::StartDnsLookup() {
    SetState(httpDnsLookup);
    FCtrlSocket->DnsLookup(FConnectHost);
}

void THttpCli::StartRelocatedRequest() {
    FCtrlSocket->OnSessionClosed = SocketHandler(&THttpCli::SocketSessionClosed);
    FServerReached = false;  // a new connection, to be made again
    if (FPhase != TPhase::Connecting) return;  // aborted meanwhile
    try {
        StartDnsLookup();
    } catch (const std::exception& E) {
        NoteFailure(E.what());
        EndConnection();
    }
}

void THttpCli::SocketDnsLookupDone(uint16_t Error) {
    NoteActivity();
    if (FState != httpDnsLookup) return;  // aborted: the abort has ended the request
    if (Error != 0) {
        NoteFailure("can't resolve hostname to IP address");
        SocketSessionClosed(0);
        return;
    }
    SetState(httpNotConnected);
    ConnectToServer();
}

// A name with several addresses has them raced, IPv6 first; one address is connected to as ever.
void THttpCli::ConnectToServer() {
    try {
        const TStringList& Found = FCtrlSocket->DnsResultList();
        if (Found.Count() > 1)
            FCtrlSocket->SetAddrList(Found);
        else
            FCtrlSocket->SetAddr(FCtrlSocket->DnsResult());
        FCtrlSocket->SetPort(FConnectPort);
        FCtrlSocket->SetProto("tcp");
        // Through a proxy the connection is secured only once the tunnel is open.
        FCtrlSocket->SetTlsEnabled(Secure() && FProxy.empty());
        FCtrlSocket->SetTlsHostName(FHostname);
        FCtrlSocket->Connect();
    } catch (const Exception&) {
        const int32_t Err = FCtrlSocket->LastError();
        NoteFailure("can't connect: " + SocketErrorText(Err) + " (Error #" + std::to_string(Err) + ")",
                    static_cast<uint16_t>(Err));
        EndConnection();
    }
}

void THttpCli::SocketSessionConnected(uint16_t Error) {
    NoteActivity();
    if (FState != httpNotConnected) return;
    if (Error != 0) {
        // A connection to one IPv4 address keeps the text it always had; a race names its tries.
        std::string Reason = FCtrlSocket->TlsFailure();
        if (Reason.empty() && !FCtrlSocket->ConnectFailures().empty())
            Reason = ConnectFailureText(FCtrlSocket->ConnectFailures());
        if (Reason.empty())
            Reason = SocketErrorText(Error) + " (Error #" + std::to_string(Error) + ")";
        NoteFailure(Reason);
        SocketSessionClosed(0);
        return;
    }
    // A kept connection through a proxy is already the tunnel, its secure session made.
    if (FPhase == TPhase::Connecting && Tunnelled() && !FOnKeptConnection) {
        try {
            SetPhase(TPhase::Tunnelling);
            SendTunnelRequest();
        } catch (...) {
            NoteFailure("The tunnel request could not be sent to the proxy");
            EndConnection();
        }
        return;
    }
    FServerReached = true;
    try {
        FExpectedLength = -1;
        FReceiveError = 0;
        FLocation.clear();
        FResponseLines = 0;
        FPendingField.clear();
        FTransferCoding.clear();
        FResponse11 = FConnectionClose = FChunked = FOtherCoding = FPersistent = false;
        FChunks.Reset();
        SetState(httpWaitingHeader);
        SetPhase(FRequestType == httpPost ? TPhase::Sending : TPhase::Header);
        const char* Version = FKeepAlive ? "1.1" : "1.0";
        switch (FRequestType) {
            case httpGet:
                SendRequest("GET", Version);
                break;
            case httpHead:
                SendRequest("HEAD", Version);
                break;
            case httpPost:
                // A relocated POST sends its body again, from where it started the first time.
                FSendStream->SetPosition(FSendStart);
                SendRequest("POST", Version);
                TriggerSendBegin();
                SocketDataSent(0);
                break;
            case httpNone:
                break;
        }
    } catch (const std::exception& E) {
        NoteFailure(E.what());
        EndConnection();
    }
}

// The last guard of the request's lines: a CR, LF or NUL in a value would end a line early and
// let the rest be read as lines of its own.
void THttpCli::SendCommand(const std::string& Cmd) {
    // Three scans of the whole line: find_first_of would search the set once per byte.
    const auto Holds = [&Cmd](char C) { return std::memchr(Cmd.data(), C, Cmd.size()) != nullptr; };
    if (Holds('\r') || Holds('\n') || Holds('\0'))
        throw EHttpException(
            "Invalid character in the request (" + Cmd.substr(0, Cmd.find_first_of(": ")) + ")",
            1);
    if (OnCommand) OnCommand(this, Cmd);
    FRequestStream.WriteBuffer(Cmd.data(), static_cast<int64_t>(Cmd.size()));
    FRequestStream.WriteBuffer("\r\n", 2);
}

void THttpCli::SendRequest(const std::string& Method, const std::string& Version) {
    const bool Post = Method == "POST";
    FRequestStream.Clear();
    TriggerHeaderBegin();
    SendCommand(Method + " " + EncodeRequestTarget(FPath) + " HTTP/" + Version);
    if (!FSender.empty()) SendCommand("From: " + FSender);
    if (!FReference.empty()) SendCommand("Referer: " + FReference);
    if (Post && !FContentTypePost.empty()) SendCommand("Content-Type: " + FContentTypePost);
    if (!FAgent.empty()) SendCommand("User-Agent: " + FAgent);
    SendCommand("Host: " + Authority());
    if (FNoCache) SendCommand("Pragma: no-cache");
    // The bytes that will really be sent: those from where the body starts.
    if (Post)
        SendCommand("Content-Length: " +
                    std::to_string(std::max<int64_t>(0, FSendStream->Size() - FSendStart)));
    if (FModifiedSince != 0)
        SendCommand("If-Modified-Since: " + FormatHttpDate(FModifiedSince) + " GMT");
    if (!FIfNoneMatch.empty()) SendCommand("If-None-Match: " + FIfNoneMatch);
    // The URL's own user and password stand in for Username / Password where it gives them.
    const std::string& User = FUrlUser.empty() ? FUsername : FUrlUser;
    const std::string& Pass = FUrlPass.empty() ? FPassword : FUrlPass;
    const bool Credentials = ToCredentialOrigin();
    if (Credentials && !User.empty())
        SendCommand("Authorization: Basic " + Base64Encode(User + ":" + Pass));
    // Inside a tunnel the request goes to the server, which must never see the proxy's password.
    if (!FProxy.empty() && !Tunnelled() && !FProxyUsername.empty())
        SendCommand("Proxy-Authorization: Basic " +
                    Base64Encode(FProxyUsername + ":" + FProxyPassword));
    if (Credentials && !FCookie.empty()) SendCommand("Cookie: " + FCookie);
    TriggerHeaderEnd();
    SendCommand("");
    const std::string& Bytes = FRequestStream.Data();
    FCtrlSocket->Send(Bytes.data(), static_cast<int32_t>(Bytes.size()));
    FRequestStream.Clear();
}

// A password or a cookie meant for one server must not reach another that a relocation names:
// they go only to the origin of the URL the caller set.
bool THttpCli::ToCredentialOrigin() const {
    return Origin() == FCredentialOrigin;
}

// The proxy is asked for a tunnel to the server's port; its answer is read as header lines.
void THttpCli::SendTunnelRequest() {
    const std::string Target = FHostname + ":" + (FHostPort.empty() ? DefaultPort() : FHostPort);
    FHeaderLineCount = 0;
    FHeaderBytes = 0;
    FStatusCode = 0;
    FRequestStream.Clear();
    SendCommand("CONNECT " + Target + " HTTP/1.0");
    SendCommand("Host: " + Target);
    if (!FAgent.empty()) SendCommand("User-Agent: " + FAgent);
    if (!FProxyUsername.empty())
        SendCommand("Proxy-Authorization: Basic " +
                    Base64Encode(FProxyUsername + ":" + FProxyPassword));
    SendCommand("");
    const std::string& Bytes = FRequestStream.Data();
    FCtrlSocket->Send(Bytes.data(), static_cast<int32_t>(Bytes.size()));
    FRequestStream.Clear();
}

void THttpCli::SocketDataSent(uint16_t) {
    NoteActivity();
    // A reply whose header has already ended wants no more of the body.
    if (FPhase != TPhase::Sending) return;
    const int64_t N = FSendStream ? FSendStream->Read(FSendBuffer, BufferSize) : 0;
    if (N <= 0) {
        SetPhase(TPhase::Header);
        TriggerSendEnd();
        return;
    }
    const auto Len = static_cast<int32_t>(N);
    FSentCount =
        static_cast<int32_t>(static_cast<uint32_t>(FSentCount) + static_cast<uint32_t>(Len));
    TriggerSendData(FSendBuffer, Len);
    FCtrlSocket->Send(FSendBuffer, Len);
}

void THttpCli::CloseSocket() {
    DropReceived();
    FCtrlSocket->Close();
}

void THttpCli::SocketSessionClosed(uint16_t Error) {
    if (FPhase == TPhase::Idle) {
        // A failed connection also closes: one end is enough. A kept one is simply gone.
        FKeptServer.clear();
        return;
    }
    if (FPhase != TPhase::Failing && RetryOnNewConnection()) return;
    if (FPhase != TPhase::Failing) CheckResponseWhole(Error != 0 ? Error : FReceiveError);
    DropReceived();
    EndRequest();
}

// The server's orderly close ends the body, as HTTP/1.0 has it; a connection that ends any
// other way before the response is whole is a failure, never a document taken as complete.
void THttpCli::CheckResponseWhole(uint16_t Error) {
    // A secure session that broke down names its cause, which says more than the connection's end.
    const auto Cause = [this](const std::string& End) {
        return FCtrlSocket->TlsFailure().empty() ? End : FCtrlSocket->TlsFailure();
    };
    if (FPhase == TPhase::Tunnelling) {
        NoteFailure("The proxy closed the connection before it answered the tunnel request",
                    Error);
    } else if (FPhase == TPhase::Handshaking) {
        NoteFailure("Connection closed during the secure handshake through the proxy", Error);
    } else if (FPhase == TPhase::Sending || FPhase == TPhase::Header) {
        if (FStatusCode >= 400) return EndCutErrorHeader();  // the error status is the end
        NoteFailure(Cause(Error != 0 ? "Connection reset before the end of the response header"
                                     : "Connection closed before the end of the response header"),
                    Error);
    } else if (FPhase == TPhase::Body) {
        if (Error != 0)
            NoteFailure(Cause("Connection reset after " + std::to_string(FRcvdCount) + " bytes"),
                        Error);
        else if (FChunked)
            NoteFailure("Connection closed inside the chunked body after " +
                        std::to_string(FRcvdCount) + " bytes");
        else if (FExpectedLength >= 0 && FRcvdCount < FExpectedLength)
            NoteFailure("Connection closed after " + std::to_string(FRcvdCount) + " of " +
                        std::to_string(FExpectedLength) + " bytes");
    }
}
