// Fuzz target of the HTTP client's response reception, over a real loopback connection. The input
// is a response, the pieces it arrives in and how the connection ends; a peer on this thread
// serves it to a THttpCli that gets a document into memory. Whatever arrives, the client must end
// ready, deliver exactly the bytes it counts, and never report a success for a body shorter than
// its header announced.
//
// Input: a flags byte (bit 0: the peer ends with a reset instead of a close; bit 1: a HEAD
// request), a count of cuts (its low 4 bits), that many piece sizes (1 to 256 bytes each), then
// the response; what the cuts leave of it is the last piece.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LoopbackPeer.h"
#include "core/Streams.h"
#include "net/HttpProt.h"
#include "net/WSocket.h"
#include "platform/Windows.h"

namespace {

constexpr size_t KMaxResponse = 64 * 1024;
// No input may take longer than this to end; a client still busy then has hung.
constexpr auto KInputLimit = std::chrono::seconds(10);

struct TFuzzInput {
    bool Reset = false;
    bool Head = false;
    std::string Response;
    std::vector<std::string> Pieces;
};

TFuzzInput Split(const uint8_t* Data, size_t Size) {
    TFuzzInput In;
    size_t At = 0;
    const uint8_t Flags = At < Size ? Data[At++] : 0;
    In.Reset = Flags & 1;
    In.Head = Flags & 2;
    const int Cuts = At < Size ? Data[At++] & 0x0F : 0;
    std::vector<size_t> Sizes;
    for (int I = 0; I < Cuts && At < Size; ++I) Sizes.push_back(size_t{Data[At++]} + 1);
    In.Response.assign(reinterpret_cast<const char*>(Data) + At,
                       std::min(Size - At, KMaxResponse));
    size_t From = 0;
    for (const size_t Len : Sizes) {
        if (From >= In.Response.size()) break;
        In.Pieces.push_back(In.Response.substr(From, Len));
        From += Len;
    }
    if (From < In.Response.size()) In.Pieces.push_back(In.Response.substr(From));
    return In;
}

[[noreturn]] void Fault(const char* What, const THttpCli& Client) {
    std::fprintf(stderr, "HTTP reception fault: %s (status %d \"%s\", %lld bytes)\n", What,
                 static_cast<int>(Client.StatusCode()), Client.ReasonPhrase().c_str(),
                 static_cast<long long>(Client.RcvdCount()));
    std::abort();
}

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
        if (!Reading || FLink.Gone() || FNext == FIn.Pieces.size()) return End();
        const std::string& Piece = FIn.Pieces[FNext];
        if (FAt == 0 && Client.CtrlSocket().ReadCount() < FSent) return false;  // not read yet
        const int64_t N = FLink.Send(Piece.data() + FAt, Piece.size() - FAt);
        if (N < 0) return End();
        FAt += static_cast<size_t>(N);
        FSent += N;
        if (FAt == Piece.size()) {
            ++FNext;
            FAt = 0;
        }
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
    size_t FNext = 0;  // the piece being sent
    size_t FAt = 0;    // how much of it is out
    int64_t FSent = 0;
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

void Check(const TFuzzInput& In, THttpCli& Client, const std::string& Delivered,
           const TMemoryStream& Stream, int Done) {
    if (Client.State() != httpReady) Fault("the client is not ready", Client);
    if (Done != 1) Fault("the request did not end exactly once", Client);
    if (Stream.Data() != Delivered) Fault("the stream differs from the delivered bytes", Client);
    if (Client.RcvdCount() != static_cast<int64_t>(Delivered.size()))
        Fault("the count differs from the delivered bytes", Client);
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
    // After an orderly close every byte was read: the body is the end of the response.
    if (!In.Reset && !IsSuffix(Delivered, In.Response))
        Fault("a body that is not the end of the response", Client);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const TFuzzInput In = Split(Data, Size);
    const uint16_t Port = TLoopbackPeer::ListenPort();
    TPeer Peer(In);
    THttpCli Client;
    TMemoryStream Stream;
    std::string Delivered;
    int Done = 0;
    Client.SetURL("http://127.0.0.1:" + std::to_string(Port) + "/fuzz.txt");
    Client.SetTimeout(30);  // longer than the input's limit: a hang shows as one
    Client.SetRcvdStream(&Stream);
    Client.OnDocData = [&](TObject*, const void* Buffer, int32_t Len) {
        Delivered.append(static_cast<const char*>(Buffer), static_cast<size_t>(Len));
    };
    Client.OnRequestDone = [&](TObject*, THttpRequest, uint16_t) { ++Done; };
    // Never a second connection, nor a look-up of a name the input made up.
    Client.OnLocationChange = [&](TObject*) { Client.Abort(); };
    Client.DoRequestAsync(In.Head ? httpHead : httpGet);
    const auto Deadline = std::chrono::steady_clock::now() + KInputLimit;
    while (!(Done > 0 && Peer.Ended())) {
        ProcessMessages();
        if (!Peer.Step(Client)) Peer.Wait();
        if (std::chrono::steady_clock::now() > Deadline) Fault("the client did not end", Client);
    }
    Check(In, Client, Delivered, Stream, Done);
    return 0;
}
