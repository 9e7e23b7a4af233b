#pragma once
// What the socket tests share: a countdown stand-in for the wait control, a recorder of state
// changes, and a loopback listener that hands each accepted connection to a second component.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Decimal.h"
#include "net/WSocket.h"
#include "support/Pump.h"
#include "support/TestServer.h"

// Counts down nothing: RunModal waits in the message loop until Stop, or until Caption seconds
// have passed.
class TFakeWaitControl : public TWaitControl {
public:
    using TWaitControl::TWaitControl;

    std::string Caption() const override { return FCaption; }
    void SetCaption(const std::string& Value) override { FCaption = Value; }
    bool Visible() const override { return FVisible; }
    void SetVisible(bool Value) override { FVisible = Value; }
    bool Running() const override { return FRunning; }
    void Start() override {
        FRunning = true;
        ++Starts;
    }
    void Stop() override {
        FRunning = false;
        ++Stops;
    }
    void RunModal() override {
        Start();
        VisibleWhileModal = FVisible;
        PumpUntil([this] { return !FRunning; },
                  static_cast<unsigned>(ParseDecimal(FCaption)) * 1000u);
        FRunning = false;
    }

    int Starts = 0;
    int Stops = 0;
    bool VisibleWhileModal = false;

private:
    std::string FCaption;
    bool FVisible = false;
    bool FRunning = false;
};

inline const char* StateName(TSocketState S) {
    return SocketStateName(S);
}

// Records every state change of a component as "old>new".
inline void RecordStates(TCustomWSocket& Socket, std::vector<std::string>& Log) {
    Socket.OnChangeState = [&Log](TObject*, TSocketState Old, TSocketState New) {
        Log.push_back(std::string(StateName(Old)) + ">" + StateName(New));
    };
}

using TStrings = std::vector<std::string>;

// A stream listener on 127.0.0.1 at a port of the system's choosing; each connection it is offered
// goes into Server through Dup.
struct TLoopbackListener {
    TLoopbackListener() {
        RecordStates(Listener, ListenerStates);
        Listener.SetAddr("127.0.0.1");
        Listener.SetPort("0");
        Listener.OnSessionAvailable = [this](TObject*, uint16_t) { Server.Dup(Listener.Accept()); };
        Listener.Listen();
        Port = Listener.GetLocalPort();
    }
    // Connects Client and waits until both ends are connected.
    bool ConnectClient(TWSocket& Client) {
        Client.SetAddr("127.0.0.1");
        Client.SetPort(Port);
        Client.Connect();
        return PumpUntil(
            [&] { return Client.State() == wsConnected && Server.State() == wsConnected; });
    }

    TStrings ListenerStates;  // outlives the listener, whose destruction it records
    TWSocket Listener;
    TWSocket Server;
    std::string Port;
};

// Everything readable now, through Receive.
std::string ReceiveAll(TCustomWSocket& Socket);

// Starts a connection to Port on 127.0.0.1.
void ConnectLoopback(TCustomWSocket& Socket, const std::string& Port);

// The message of the ESocketException that Action raises, or "no exception".
std::string Raised(const std::function<void()>& Action);

// Size bytes of a-z over and over, so that a misplaced piece shows.
std::string Pattern(size_t Size);
