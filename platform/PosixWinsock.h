#pragma once
// The socket library over the operating system's non-blocking IPv4 and IPv6 sockets. Handles are
// our own numbers, never reused, mapped to descriptors through a table, so a stale handle can never
// reach another socket. The last error is kept per thread. Sockets are blocking until
// WSAAsyncSelect; notifications follow the rules of TPosixSocket. Calls other than WSAStartup, the
// last-error pair and the pure address conversions fail with WSANOTINITIALISED unless the library
// is started.
#include <map>
#include <memory>
#include <mutex>

#include "platform/HostLookups.h"
#include "platform/Winsock.h"

class TPosixSocket;

class TPosixWinsock : public TWinsock {
public:
    TPosixWinsock();
    ~TPosixWinsock() override;

    int WSAStartup(WORD VersionRequested, WSADATA* Data) override;
    int WSACleanup() override;

    SOCKET socket(int Af, int Type, int Protocol) override;
    int closesocket(SOCKET S) override;
    int bind(SOCKET S, const SOCKADDR* Name, int NameLen) override;
    int connect(SOCKET S, const SOCKADDR* Name, int NameLen) override;
    int listen(SOCKET S, int Backlog) override;
    SOCKET accept(SOCKET S, SOCKADDR* Addr, int* AddrLen) override;
    int send(SOCKET S, const char* Buf, int Len, int Flags) override;
    int sendto(SOCKET S, const char* Buf, int Len, int Flags, const SOCKADDR* To,
               int ToLen) override;
    int recv(SOCKET S, char* Buf, int Len, int Flags) override;
    int recvfrom(SOCKET S, char* Buf, int Len, int Flags, SOCKADDR* From, int* FromLen) override;
    int shutdown(SOCKET S, int How) override;
    int setsockopt(SOCKET S, int Level, int OptName, const char* OptVal, int OptLen) override;
    int getsockname(SOCKET S, SOCKADDR* Name, int* NameLen) override;
    int getpeername(SOCKET S, SOCKADDR* Name, int* NameLen) override;
    int ioctlsocket(SOCKET S, long Cmd, uint32_t* Arg) override;

    uint32_t inet_addr(const char* Cp) override;
    char* inet_ntoa(IN_ADDR In) override;
    HOSTENT* gethostbyname(const char* Name) override;
    SERVENT* getservbyname(const char* Name, const char* Proto) override;
    PROTOENT* getprotobyname(const char* Name) override;

    int WSAAsyncSelect(SOCKET S, HWND Wnd, UINT Msg, long Event) override;
    HANDLE WSAAsyncGetHostByName(HWND Wnd, UINT Msg, const char* Name, char* Buf,
                                 int BufLen) override;
    int WSACancelAsyncRequest(HANDLE AsyncTaskHandle) override;

    int WSAGetLastError() override;
    void WSASetLastError(int Error) override;

    SOCKET WSASocketA(int Af, int Type, int Protocol, void* ProtocolInfo, unsigned Group,
                      DWORD Flags) override;
    int getaddrinfo(const char* NodeName, const char* ServiceName, const ADDRINFOA* Hints,
                    ADDRINFOA** Result) override;
    void freeaddrinfo(ADDRINFOA* Info) override;
    HANDLE WSAAsyncGetAddrInfo(HWND Wnd, UINT Msg, const char* NodeName, const char* ServiceName,
                               const ADDRINFOA* Hints, char* Buf, int BufLen) override;
    int inet_pton(int Family, const char* Text, void* Address) override;
    const char* inet_ntop(int Family, const void* Address, char* Dst, size_t Size) override;

private:
    using TSocketPtr = std::shared_ptr<TPosixSocket>;

    bool Started();
    TSocketPtr Find(SOCKET S);
    static void ForgetHandles();
    TSocketPtr Register(int Fd, bool Stream, Posix::TFamily Family);
    SOCKET Open(Posix::TFamily Family, int Type, int Protocol);
    int Fail(int Error);
    int FailErrno();
    SOCKET FailSocket(int Error);
    int Receive(SOCKET S, char* Buf, int Len, int Flags, SOCKADDR* From, int* FromLen);
    int Transmit(SOCKET S, const char* Buf, int Len, int Flags, const SOCKADDR* To, int ToLen);

    std::mutex Lock;  // guards the fields below; no socket call runs under it
    int StartCount = 0;
    std::map<SOCKET, TSocketPtr> Sockets;
    SOCKET NextHandle = 0x100;

    THostLookups Lookups;
};
