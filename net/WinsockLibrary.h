#pragma once
// The socket library's process-wide start-up: started by the first socket component, released
// with the last one. Components live on one thread, so plain variables suffice.
#include "platform/Winsock.h"

// Starts the library unless it is started; raises ESocketException "<LibName>: WSAStartup error #n"
// when it refuses.
void StartWinsock(const char* LibName = "wsock32.dll");
bool WinsockStarted();
// Counts a live component.
void AddSocketComponent();
// Uncounts one; the last one out releases the library.
void RemoveSocketComponent();
int SocketComponentCount();

inline SOCKADDR* AsSockAddr(SOCKADDR_IN& A) {
    return reinterpret_cast<SOCKADDR*>(&A);
}
