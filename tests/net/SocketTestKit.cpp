/*
 * Helpers the socket tests share: draining a socket through Receive, starting a loopback connect,
 * catching the message of an ESocketException, and building a repeating a-z text.
 */
#include "SocketTestKit.h"

std::string ReceiveAll(TCustomWSocket& Socket) {
    std::string Data;
    char Buf[4096];
    for (;;) {
        const int N = Socket.Receive(Buf, sizeof Buf);
        // A count of zero or below ends the drain, so "nothing more now" and a failed Receive both
        // just return what was gathered.
        if (N <= 0) return Data;
        Data.append(Buf, static_cast<size_t>(N));
    }
}

void ConnectLoopback(TCustomWSocket& Socket, const std::string& Port) {
    Socket.SetAddr("127.0.0.1");
    Socket.SetPort(Port);
    Socket.Connect();
}

std::string Raised(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const ESocketException& E) {
        return E.Message();
    }
    return "no exception";
}

std::string Pattern(size_t Size) {
    std::string Text(Size, '\0');
    // The letter cycles every 26 bytes; for example, index 27 gives 'b'.
    for (size_t I = 0; I < Size; ++I) Text[I] = static_cast<char>('a' + I % 26);
    return Text;
}
