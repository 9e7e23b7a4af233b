/*
 * Connects a TWSocket to the loopback port and counts received bytes in its read handler, pumping
 * messages until the close handler fires; both handlers capture locals by reference.
 */
#include "ComponentStream.h"

#include <string>

#include "net/WSocket.h"

int64_t ReceiveThroughComponent(uint16_t Port) {
    TWSocket Socket;
    int64_t Got = 0;
    bool Closed = false;
    char Buf[8192];
    Socket.OnDataAvailable = [&](TObject*, uint16_t) {
        const int N = Socket.Receive(Buf, sizeof Buf);
        if (N > 0) Got += N;
    };
    Socket.OnSessionClosed = [&](TObject*, uint16_t) { Closed = true; };
    Socket.SetAddr("127.0.0.1");
    Socket.SetPort(std::to_string(Port));
    Socket.Connect();
    while (!Closed) WaitMessage();
    return Got;
}
