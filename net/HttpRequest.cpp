#include "net/HttpProt.h"
#include "net/WSocket.h"

void THttpCli::DoRequestAsync(THttpRequest Rq) {
    if (FState != httpReady) throw EHttpException("HTTP component is busy", 1);
    if (Rq == httpPost && !FSendStream)
        throw EHttpException("HTTP component has nothing to post", 2);
    FRcvdHeader.Clear();
    FRequestType = Rq;
    FRequestDoneError = 0;
    FCtrlSocket->OnSessionClosed = SocketHandler(&THttpCli::SocketSessionClosed);
    FHandlerError = nullptr;
    FEnding = false;
    FRelocations = 0;
    FLocationPending = false;
    DropReceived();
    try {
        SetState(httpNotConnected);
        FDocName.clear();
        FStatusCode = 0;
        FRcvdCount = 0;
        FSentCount = 0;
        FHeaderLineCount = 0;
        FHeaderBytes = 0;
        FDocChunkCount = 0;
        FSending = false;
        SplitRequestUrl();
        StartTimer();
        StartDnsLookup();
    } catch (...) {
        BecomeReadyAfterFailedStart();
        throw;
    }
}

// A request that could not start leaves nothing running: the caller gets the exception and may
// issue the next request at once.
void THttpCli::BecomeReadyAfterFailedStart() {
    FEnding = true;
    StopTimer();
    try {
        FCtrlSocket->CancelDnsLookup();
    } catch (...) {
    }
    if (FCtrlSocket->State() != wsClosed) CloseQuietly();
    SetState(httpReady);
}

void THttpCli::SplitRequestUrl() {
    const TUrlParts Url = ParseURL(FURL);
    FHostname = Url.Host;
    std::string Host = Url.Host;
    std::string Port = Url.Port;
    if (FProxy.empty()) {
        FPath = Url.Path;
        if (Port.empty()) Port = "80";
    } else {
        FPath = (Url.Proto.empty() ? std::string("http") : Url.Proto) + "://" + Url.Host + Url.Path;
        const TUrlParts ProxyUrl = ParseURL(FProxy);
        Host = ProxyUrl.Host;
        Port = ProxyUrl.Port.empty() ? FProxyPort : ProxyUrl.Port;
    }
    if (!Url.User.empty()) FUsername = Url.User;
    if (!Url.Pass.empty()) FPassword = Url.Pass;
    // Not an assignment of "/": g++ 12 sees a false overlap (-Wrestrict) in that one.
    if (FPath.empty()) FPath.push_back('/');
    FDocName = DocNameFromPath(Url.Path);
    FConnectHost = Host;
    FConnectPort = Port;
}

void THttpCli::StartDnsLookup() {
    SetState(httpDnsLookup);
    FCtrlSocket->DnsLookup(FConnectHost);
}

void THttpCli::StartRelocatedRequest() {
    FCtrlSocket->OnSessionClosed = SocketHandler(&THttpCli::SocketSessionClosed);
    if (FState != httpWaitingHeader || FEnding) return;  // aborted meanwhile
    try {
        StartDnsLookup();
    } catch (const std::exception& E) {
        FStatusCode = 404;
        FReasonPhrase = E.what();
        EndConnection();
    }
}

void THttpCli::SocketDnsLookupDone(uint16_t Error) {
    NoteActivity();
    if (FState != httpDnsLookup) return;  // aborted: the abort has ended the request
    if (Error != 0) {
        FStatusCode = 404;
        FReasonPhrase = "can't resolve hostname to IP address";
        SocketSessionClosed(0);
        return;
    }
    SetState(httpNotConnected);
    ConnectToServer();
}

void THttpCli::ConnectToServer() {
    try {
        FCtrlSocket->SetAddr(FCtrlSocket->DnsResult());
        FCtrlSocket->SetPort(FConnectPort);
        FCtrlSocket->SetProto("tcp");
        FCtrlSocket->Connect();
    } catch (const Exception&) {
        const int32_t Err = FCtrlSocket->LastError();
        FRequestDoneError = static_cast<uint16_t>(Err);
        FStatusCode = 404;
        FReasonPhrase =
            "can't connect: " + SocketErrorText(Err) + " (Error #" + std::to_string(Err) + ")";
        EndConnection();
    }
}

void THttpCli::SocketSessionConnected(uint16_t Error) {
    NoteActivity();
    if (FState != httpNotConnected) return;
    if (Error != 0) {
        FStatusCode = 404;
        FReasonPhrase = SocketErrorText(Error) + " (Error #" + std::to_string(Error) + ")";
        SocketSessionClosed(0);
        return;
    }
    try {
        FLineHandler = &THttpCli::ProcessHeaderLine;
        SetState(httpWaitingHeader);
        switch (FRequestType) {
            case httpGet:
                SendRequest("GET", "1.0");
                break;
            case httpHead:
                SendRequest("HEAD", "1.0");
                break;
            case httpPost:
                SendRequest("POST", "1.0");
                TriggerSendBegin();
                FSending = true;
                SocketDataSent(0);
                break;
            case httpNone:
                break;
        }
    } catch (...) {
        try {
            CloseSocket();
        } catch (...) {
        }
        SocketSessionClosed(0);  // in case no open connection was left to notify
    }
}

void THttpCli::SendCommand(const std::string& Cmd) {
    if (OnCommand) OnCommand(this, Cmd);
    FRequestStream.WriteBuffer(Cmd.data(), static_cast<int64_t>(Cmd.size()));
    FRequestStream.WriteBuffer("\r\n", 2);
}

void THttpCli::SendRequest(const std::string& Method, const std::string& Version) {
    const bool Post = Method == "POST";
    FRequestStream.Clear();
    TriggerHeaderBegin();
    SendCommand(Method + " " + FPath + " HTTP/" + Version);
    if (!FSender.empty()) SendCommand("From: " + FSender);
    if (!FReference.empty()) SendCommand("Referer: " + FReference);
    if (Post && !FContentTypePost.empty()) SendCommand("Content-Type: " + FContentTypePost);
    if (!FAgent.empty()) SendCommand("User-Agent: " + FAgent);
    SendCommand("Host: " + FHostname);
    if (FNoCache) SendCommand("Pragma: no-cache");
    if (Post) SendCommand("Content-Length: " + std::to_string(FSendStream->Size()));
    if (FModifiedSince != 0)
        SendCommand("If-Modified-Since: " + FormatHttpDate(FModifiedSince) + " GMT");
    if (!FUsername.empty())
        SendCommand("Authorization: Basic " + Base64Encode(FUsername + ":" + FPassword));
    if (!FProxy.empty() && !FProxyUsername.empty())
        SendCommand("Proxy-Authorization: Basic " +
                    Base64Encode(FProxyUsername + ":" + FProxyPassword));
    if (!FCookie.empty()) SendCommand("Cookie: " + FCookie);
    TriggerHeaderEnd();
    SendCommand("");
    const std::string& Bytes = FRequestStream.Data();
    FCtrlSocket->Send(Bytes.data(), static_cast<int32_t>(Bytes.size()));
    FRequestStream.Clear();
}

void THttpCli::SocketDataSent(uint16_t) {
    NoteActivity();
    if (!FSending) return;
    const int64_t N = FSendStream ? FSendStream->Read(FSendBuffer, BufferSize) : 0;
    if (N <= 0) {
        FSending = false;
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

void THttpCli::SocketSessionClosed(uint16_t) {
    if (FEnding) return;
    FEnding = true;
    DropReceived();
    // Ready is posted first: OnDocEnd still comes before the state change, and a failing
    // handler cannot leave the component busy.
    SetReady();
    if (FDocChunkCount > 0) TriggerDocEnd();
}
