// Fuzz target of the HTTP client's response reception, over a real loopback connection. The input
// is a response, the pieces it arrives in and how the connection ends; a peer on this thread
// serves it to a THttpCli that gets a document into memory. Whatever arrives, the client must end
// ready, deliver exactly the bytes it counts, and never report a success for a body shorter than
// its header announced (nor, on the one-at-a-time road, longer).
//
// Input: a flags byte (bit 0: the peer ends with a reset instead of a close; bit 1: a HEAD
// request; bit 2: kept connections; bit 3: with them, each next request starts right after the
// peer's last send rather than after a turn of the message loop), a count of cuts (its low 4 bits), that many piece sizes (1 to
// 256 bytes each), then the response; what the cuts leave of it is the last piece.
//
// With kept connections the response is the answers to several requests in sequence, one client
// with SetKeepAlive(true): the text is split at each KScriptEnd byte into one script per request
// (at most KMaxRequests), each cut into pieces as above, and each '@' in script k becomes the tag
// of request k. The peer serves a request the script of the request the client is on, sending
// all of it (stray bytes after the response included) before the client may start the next
// request; bytes the client has not taken by then wait in its socket. No body may ever hold
// another request's tag.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "LoopbackPeer.h"
#include "core/Streams.h"
#include "core/Text.h"
#include "net/HttpProt.h"
#include "net/WSocket.h"
#include "platform/Windows.h"

namespace {

constexpr size_t KMaxResponse = 64 * 1024;
constexpr char KScriptEnd = '\x01';
constexpr char KTagMark = '\x02';  // a tag: this byte, then the request's digit
constexpr size_t KMaxRequests = 4;
// No input may take longer than this to end; a client still busy then has hung.
constexpr auto KInputLimit = std::chrono::seconds(10);

struct TFuzzInput {
    bool Reset = false;
    bool Head = false;
    bool Kept = false;
    bool AtOnce = false;
    std::string Response;
    std::vector<std::string> Pieces;
    // With kept connections: each request's script, in pieces.
    std::vector<std::vector<std::string>> Scripts;
};

std::vector<std::string> Cut(const std::string& Text, const std::vector<size_t>& Sizes) {
    std::vector<std::string> Pieces;
    size_t From = 0;
    for (const size_t Len : Sizes) {
        if (From >= Text.size()) break;
        Pieces.push_back(Text.substr(From, Len));
        From += Len;
    }
    if (From < Text.size()) Pieces.push_back(Text.substr(From));
    return Pieces;
}

std::string Tag(size_t Request) {
    return {KTagMark, static_cast<char>('0' + Request)};
}

// The scripts of the requests: tags come only from '@', so a tag in a body names its script.
std::vector<std::vector<std::string>> KeptScripts(std::string Text,
                                                  const std::vector<size_t>& Sizes) {
    Text.erase(std::remove(Text.begin(), Text.end(), KTagMark), Text.end());
    std::vector<std::vector<std::string>> Scripts;
    for (size_t From = 0; Scripts.size() < KMaxRequests;) {
        const size_t End = std::min(Text.find(KScriptEnd, From), Text.size());
        std::string Script;
        for (size_t I = From; I < End; ++I)
            Script += Text[I] == '@' ? Tag(Scripts.size()) : std::string(1, Text[I]);
        Scripts.push_back(Cut(Script, Sizes));
        if (End == Text.size()) break;
        From = End + 1;
    }
    return Scripts;
}

TFuzzInput Split(const uint8_t* Data, size_t Size) {
    TFuzzInput In;
    size_t At = 0;
    const uint8_t Flags = At < Size ? Data[At++] : 0;
    In.Reset = Flags & 1;
    In.Head = Flags & 2;
    In.Kept = Flags & 4;
    In.AtOnce = Flags & 8;
    const int Cuts = At < Size ? Data[At++] & 0x0F : 0;
    std::vector<size_t> Sizes;
    for (int I = 0; I < Cuts && At < Size; ++I) Sizes.push_back(size_t{Data[At++]} + 1);
    In.Response.assign(reinterpret_cast<const char*>(Data) + At,
                       std::min(Size - At, KMaxResponse));
    if (In.Kept)
        In.Scripts = KeptScripts(In.Response, Sizes);
    else
        In.Pieces = Cut(In.Response, Sizes);
    return In;
}

[[noreturn]] void Fault(const char* What, const THttpCli& Client) {
    std::fprintf(stderr, "HTTP reception fault: %s (status %d \"%s\", %lld bytes)\n", What,
                 static_cast<int>(Client.StatusCode()), Client.ReasonPhrase().c_str(),
                 static_cast<long long>(Client.RcvdCount()));
    std::abort();
}

// Where a peer is in sending pieces over its connection.
struct TSending {
    size_t Next = 0;  // the piece being sent
    size_t At = 0;    // how much of it is out
    int64_t Sent = 0;  // bytes sent on the connection

    // Sends what the socket takes of the piece being sent; the count, or -1 when the connection
    // is gone.
    int64_t More(TLoopbackPeer& Link, const std::vector<std::string>& Pieces) {
        const std::string& Piece = Pieces[Next];
        const int64_t N = Link.Send(Piece.data() + At, Piece.size() - At);
        if (N < 0) return N;
        At += static_cast<size_t>(N);
        Sent += N;
        if (At == Piece.size()) {
            ++Next;
            At = 0;
        }
        return N;
    }
};

// The server's side, stepped between turns of the message loop: it accepts the client, reads
// its request, sends each piece once the client has read all before it, then ends.
class TPeer {
public:
    explicit TPeer(const TFuzzInput& In) : FIn(In) {}

    bool Ended() const { return FStage == Stage::Ended; }

    // One step; false when it has to wait for the client.
    bool Step(const THttpCli& Client) {
        switch (FStage) {
            case Stage::Accepting:
                if (!FLink.Accept()) return false;
                FStage = Stage::Reading;
                return true;
            case Stage::Reading:
                if (!FLink.Read()) return FLink.Gone() ? End() : false;
                if (FLink.Received().find("\r\n\r\n") != std::string::npos)
                    FStage = Stage::Sending;
                return true;
            case Stage::Sending:
                return SendMore(Client);
            case Stage::Ended:
                return false;
        }
        return false;
    }

    void Wait() const { FLink.Wait(1); }

private:
    enum class Stage : uint8_t { Accepting, Reading, Sending, Ended };

    bool SendMore(const THttpCli& Client) {
        const bool Reading =
            Client.State() != httpReady && Client.CtrlSocket().State() != wsClosed;
        if (!Reading || FLink.Gone() || FOut.Next == FIn.Pieces.size()) return End();
        if (FOut.At == 0 && Client.CtrlSocket().ReadCount() < FOut.Sent)
            return false;  // not read yet
        const int64_t N = FOut.More(FLink, FIn.Pieces);
        if (N < 0) return End();
        return N > 0;
    }

    bool End() {
        if (FIn.Reset)
            FLink.Reset();
        else
            FLink.Close();
        FStage = Stage::Ended;
        return true;
    }

    const TFuzzInput& FIn;
    TLoopbackPeer FLink;
    Stage FStage = Stage::Accepting;
    TSending FOut;
};

bool IsSuffix(const std::string& Part, const std::string& Whole) {
    return Part.size() <= Whole.size() &&
           Whole.compare(Whole.size() - Part.size(), Part.size(), Part) == 0;
}

// The final response's status line names a version other than 1.0 and 1.1.
bool OfAnotherVersion(THttpCli& Client) {
    const auto& Lines = Client.RcvdHeader().Items();
    const auto At = static_cast<size_t>(Client.ResponseHeaderStart());
    if (At >= Lines.size()) return false;
    const std::string Version = Lines[At].substr(0, Lines[At].find(' '));
    return Version.compare(0, 5, "HTTP/") == 0 && Version != "HTTP/1.0" && Version != "HTTP/1.1";
}

// The final response came in chunks, which the client decodes whether or not it keeps connections.
bool InChunks(THttpCli& Client) {
    const auto& Lines = Client.RcvdHeader().Items();
    for (auto At = static_cast<size_t>(Client.ResponseHeaderStart()); At < Lines.size(); ++At) {
        const std::string Line = LowerCase(Lines[At]);
        if (Line.compare(0, 18, "transfer-encoding:") == 0 &&
            Line.find("chunked") != std::string::npos)
            return true;
    }
    return false;
}

// A peer that serves several requests in sequence, over as many connections as the client makes.
// Each request it reads gets the script of the request the client is on; what is left unsent of
// an earlier script then goes nowhere. A script is sent whole, one piece once the client has read
// the last or is no longer waiting for its answer; once all is out, the client may go on. A
// client still waiting when all is out and read waits for the close, which the peer then gives.
class TKeptPeer {
public:
    TKeptPeer(const TFuzzInput& In, const size_t& Current) : FIn(In), FCurrent(Current) {}

    // The script of the current request is out, or the client has left its connection: the
    // client may start the next request.
    bool ScriptOut() const { return !FServing || FOut.Next == Script().size(); }

    // One step; false when it has to wait for the client.
    bool Step(const THttpCli& Client, bool ClientBusy) {
        if (!FLink) return Accept();
        const bool Read = FLink->Read();
        if (FLink->Gone()) return Drop();
        if (const size_t End = FLink->Received().find("\r\n\r\n", FRequestFrom);
            End != std::string::npos) {
            FRequestFrom = End + 4;
            FServing = true;
            FScript = FCurrent;
            FOut.Next = FOut.At = 0;
            return true;
        }
        if (!FServing) return Read;
        if (FOut.Next < Script().size()) return SendMore(Client, ClientBusy);
        // All is out: a client still waiting once it has read it waits for the close.
        const bool Waits = ClientBusy && Client.CtrlSocket().ReadCount() >= FOut.Sent;
        FPatience = Waits ? FPatience + 1 : 0;
        if (FPatience < 3) return Read;
        FPatience = 0;
        return End();
    }

    // Ends the connection as the input says.
    bool End() {
        if (FLink) {
            if (FIn.Reset)
                FLink->Reset();
            else
                FLink->Close();
        }
        return Drop();
    }

    void Wait() const {
        if (FLink)
            FLink->Wait(1);
        else
            TLoopbackPeer().Wait(1);
    }

private:
    const std::vector<std::string>& Script() const { return FIn.Scripts[FScript]; }

    bool Accept() {
        auto Link = std::make_unique<TLoopbackPeer>();
        if (!Link->Accept()) return false;
        FLink = std::move(Link);
        FRequestFrom = 0;
        FOut = TSending{};
        return true;
    }

    // The client's end of the connection is gone (or ours is): the next request comes on a new one.
    bool Drop() {
        FLink.reset();
        FServing = false;
        FPatience = 0;
        return true;
    }

    bool SendMore(const THttpCli& Client, bool ClientBusy) {
        if (FOut.At == 0 && ClientBusy && Client.CtrlSocket().ReadCount() < FOut.Sent)
            return false;
        const int64_t N = FOut.More(*FLink, Script());
        if (N < 0) return Drop();
        return N > 0;
    }

    const TFuzzInput& FIn;
    const size_t& FCurrent;  // the request the client is on
    std::unique_ptr<TLoopbackPeer> FLink;
    size_t FRequestFrom = 0;  // where the next request's header is looked for
    bool FServing = false;
    size_t FScript = 0;  // the script being served
    TSending FOut;       // its pieces on this connection
    int FPatience = 0;
};

// What one request ended with, checked as it ends. Request is its number with kept connections.
void Check(const TFuzzInput& In, THttpCli& Client, const std::string& Delivered,
           const TMemoryStream& Stream, size_t Request) {
    if (Client.State() != httpReady) Fault("the client is not ready", Client);
    if (Stream.Data() != Delivered) Fault("the stream differs from the delivered bytes", Client);
    if (Client.RcvdCount() != static_cast<int64_t>(Delivered.size()))
        Fault("the count differs from the delivered bytes", Client);
    for (size_t Other = 0; In.Kept && Other < In.Scripts.size(); ++Other)
        if (Other != Request && Delivered.find(Tag(Other)) != std::string::npos)
            Fault("a body delivered to a request it was not sent for", Client);
    const int32_t Status = Client.StatusCode();
    if (Status >= 400) return;  // a failure, which Get raises
    // Status 0 is the client's word for a status line of another version: no success, but its
    // body is delivered all the same.
    if (Status < 200 && !(Status == 0 && OfAnotherVersion(Client)))
        Fault("a success without a final status", Client);
    if (Client.ExpectedLength() >= 0 && Client.RcvdCount() < Client.ExpectedLength())
        Fault("a success with a body shorter than announced", Client);
    if ((In.Head || Status == 204 || Status == 304) && !Delivered.empty())
        Fault("a body delivered for a response that has none", Client);
    if (In.Kept) return;
    // One at a time, the length ends the body; without one, after an orderly close every byte was
    // read, so the body is the end of the response.
    if (Client.ExpectedLength() >= 0) {
        if (Client.RcvdCount() > Client.ExpectedLength())
            Fault("a success with a body longer than announced", Client);
        if (In.Response.find(Delivered) == std::string::npos)
            Fault("a body that is not in the response", Client);
    } else if (!In.Reset && !InChunks(Client) && !IsSuffix(Delivered, In.Response)) {
        Fault("a body that is not the end of the response", Client);
    }
}

// One client that gets its document into memory, every delivered byte recorded.
struct TFuzzClient {
    explicit TFuzzClient(uint16_t Port) {
        Http.SetURL("http://127.0.0.1:" + std::to_string(Port) + "/fuzz.txt");
        Http.SetTimeout(30);  // longer than the input's limit: a hang shows as one
        Http.SetRcvdStream(&Stream);
        Http.OnDocData = [this](TObject*, const void* Buffer, int32_t Len) {
            Delivered.append(static_cast<const char*>(Buffer), static_cast<size_t>(Len));
        };
        // Never a second connection, nor a look-up of a name the input made up.
        Http.OnLocationChange = [this](TObject*) { Http.Abort(); };
    }
    void Start(THttpRequest Rq) {
        Delivered.clear();
        Stream.Clear();
        Http.DoRequestAsync(Rq);
    }
    THttpCli Http;
    TMemoryStream Stream;
    std::string Delivered;
};

void RunOne(const TFuzzInput& In) {
    const uint16_t Port = TLoopbackPeer::ListenPort();
    TPeer Peer(In);
    TFuzzClient C(Port);
    int Done = 0;
    C.Http.OnRequestDone = [&](TObject*, THttpRequest, uint16_t) { ++Done; };
    C.Start(In.Head ? httpHead : httpGet);
    const auto Deadline = std::chrono::steady_clock::now() + KInputLimit;
    while (!(Done > 0 && Peer.Ended())) {
        ProcessMessages();
        if (!Peer.Step(C.Http)) Peer.Wait();
        if (std::chrono::steady_clock::now() > Deadline) Fault("the client did not end", C.Http);
    }
    if (Done != 1) Fault("the request did not end exactly once", C.Http);
    Check(In, C.Http, C.Delivered, C.Stream, 0);
}

// The requests one after the other on one client; each starts as soon as its predecessor has
// ended and the peer has sent all it had for that one, before or after the client's next turn.
void RunKept(const TFuzzInput& In) {
    const uint16_t Port = TLoopbackPeer::ListenPort();
    size_t Current = 0, Done = 0;
    TKeptPeer Peer(In, Current);
    TFuzzClient C(Port);
    C.Http.SetKeepAlive(true);
    C.Http.OnRequestDone = [&](TObject*, THttpRequest, uint16_t) {
        if (++Done != Current + 1) Fault("a request did not end exactly once", C.Http);
        Check(In, C.Http, C.Delivered, C.Stream, Current);
    };
    const THttpRequest Rq = In.Head ? httpHead : httpGet;
    C.Start(Rq);
    const auto StartNext = [&] {
        if (Done == Current + 1 && Peer.ScriptOut() && Current + 1 < In.Scripts.size()) {
            ++Current;
            C.Start(Rq);
        }
    };
    const auto Deadline = std::chrono::steady_clock::now() + KInputLimit;
    while (Done < In.Scripts.size()) {
        ProcessMessages();
        if (!In.AtOnce) StartNext();
        // At once, what the peer sent last waits unread in the client's socket.
        const bool Stepped = Peer.Step(C.Http, Done == Current);
        if (In.AtOnce) StartNext();
        if (!Stepped) Peer.Wait();
        if (std::chrono::steady_clock::now() > Deadline) Fault("the client did not end", C.Http);
    }
    C.Http.Abort();  // the kept connection
    Peer.End();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const TFuzzInput In = Split(Data, Size);
    if (In.Kept)
        RunKept(In);
    else
        RunOne(In);
    return 0;
}
