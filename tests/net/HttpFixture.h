#pragma once
// Shared set-up of the HTTP client tests: a client aimed at a scriptable loopback server, with
// every event recorded in order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Streams.h"
#include "net/HttpProt.h"
#include "support/Pump.h"
#include "support/TestServer.h"

using TScript = TTestServer::TScript;

// Answers one request (once its header is in) with Response cut at Cuts, each piece read by the
// client before the next is sent; then ends as Ending says.
inline TScript Reply(const std::string& Response, const std::vector<size_t>& Cuts = {},
                     TTestServer::TEnding Ending = TTestServer::CloseAfterReply) {
    TScript S;
    S.Until = "\r\n\r\n";
    S.Reply = TTestServer::SplitAt(Response, Cuts);
    S.Ending = Ending;
    S.AwaitRead = true;
    return S;
}

// Reads the request, then sends nothing until the client goes away.
inline TScript Silent() {
    return Reply("", {}, TTestServer::AwaitPeerClose);
}

inline std::string UrlOf(const TTestServer& Server, const std::string& Path = "/") {
    return "http://127.0.0.1:" + Server.PortText() + Path;
}

// A request as the client must send it: the lines, each ended by CR LF, then the blank line.
inline std::string RequestBytes(const std::vector<std::string>& Lines) {
    std::string S;
    for (const auto& L : Lines) S += L + "\r\n";
    return S + "\r\n";
}

// The Host line of a request to a test server: its port is never the default one.
inline std::string LoopbackHost(const TTestServer& Server) {
    return "Host: 127.0.0.1:" + Server.PortText();
}

// Lines with every "<port>" standing for Port.
inline std::vector<std::string> WithPort(std::vector<std::string> Lines, uint16_t Port) {
    for (auto& L : Lines)
        if (const size_t At = L.find("<port>"); At != std::string::npos)
            L.replace(At, 6, std::to_string(Port));
    return Lines;
}

// "<code> <message>" of the EHttpException that Get raised, or "" when it returned.
inline std::string GetFailure(THttpCli& Http) {
    try {
        Http.Get();
        return "";
    } catch (const EHttpException& E) {
        return std::to_string(E.ErrorCode()) + " " + E.Message();
    }
}

class HttpTest : public ::testing::Test {
protected:
    HttpTest() { Attach(Http); }

    void Attach(THttpCli& H) {
        H.SetTimeout(10);  // a fault shows as a failure, not a hung test
        H.SetRcvdStream(&Body);
        H.OnRequestDone = [this](TObject*, THttpRequest Rq, uint16_t Error) {
            ++DoneCount;
            DoneType = Rq;
            DoneError = Error;
            Events.push_back("RequestDone");
        };
    }

    // Records every event of H into Events.
    void RecordEvents(THttpCli& H) {
        auto Note = [this](const char* Name) {
            return [this, Name](TObject*) { Events.push_back(Name); };
        };
        H.OnHeaderBegin = Note("HeaderBegin");
        H.OnHeaderEnd = Note("HeaderEnd");
        H.OnHeaderData = Note("HeaderData");
        H.OnDocBegin = Note("DocBegin");
        H.OnDocEnd = Note("DocEnd");
        H.OnSendBegin = Note("SendBegin");
        H.OnSendEnd = Note("SendEnd");
        H.OnLocationChange = Note("LocationChange");
        H.OnStateChange = [this, &H](TObject*) {
            Events.push_back(std::string("State ") + HttpStateName(H.State()));
        };
        H.OnCommand = [this](TObject*, const std::string& S) { Events.push_back("Cmd " + S); };
        H.OnDocData = [this](TObject*, const void*, int32_t Len) {
            Events.push_back("DocData " + std::to_string(Len));
        };
        H.OnSendData = [this](TObject*, const void*, int32_t Len) {
            Events.push_back("SendData " + std::to_string(Len));
        };
    }

    // Starts Rq and turns the loop until its OnRequestDone.
    void RunAsync(THttpRequest Rq) {
        const int Before = DoneCount;
        Http.DoRequestAsync(Rq);
        ASSERT_TRUE(PumpUntil([&] { return DoneCount > Before; }, 15000));
    }

    TTestServer Server;
    TMemoryStream Body;
    THttpCli Http;
    std::vector<std::string> Events;
    int DoneCount = 0;
    THttpRequest DoneType = httpNone;
    uint16_t DoneError = 0xFFFF;
};
