#pragma once
// A socket library that forwards every call to another one (by default the one installed when it
// is made) but can make chosen calls fail with chosen errors, and counts the calls of each kind.
// A failing call records its error as the last error and returns the call's failure value
// (WSAStartup and getaddrinfo return the error itself, as Winsock does; freeaddrinfo never fails).
#include <array>
#include <mutex>

#include "platform/Winsock.h"
#include "support/ScopedInstall.h"

enum class TWinsockCall {
    WSAStartup,
    WSACleanup,
    socket,
    closesocket,
    bind,
    connect,
    listen,
    accept,
    send,
    sendto,
    recv,
    recvfrom,
    shutdown,
    setsockopt,
    getsockname,
    getpeername,
    ioctlsocket,
    inet_addr,
    inet_ntoa,
    gethostbyname,
    getservbyname,
    getprotobyname,
    WSAAsyncSelect,
    WSAAsyncGetHostByName,
    WSACancelAsyncRequest,
    WSASocketA,
    getaddrinfo,
    freeaddrinfo,
    WSAAsyncGetAddrInfo,
    inet_pton,
    inet_ntop,
    Count
};

class TFaultyWinsock : public TWinsock {
public:
    static constexpr int Always = -1;

    explicit TFaultyWinsock(TWinsock* Inner = nullptr);

    // The next Times calls of Call fail with Error; Always: every call until Heal.
    void Fail(TWinsockCall Call, int Error, int Times = 1);
    void Heal(TWinsockCall Call);
    int Calls(TWinsockCall Call) const;
    void ResetCounts();
    TWinsock& Inner() { return *InnerImpl; }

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
    struct TFault {
        int Error = 0;
        int Left = 0;  // calls still to fail; Always for every call
    };
    static constexpr size_t Kinds = static_cast<size_t>(TWinsockCall::Count);

    // Counts the call; the error it must fail with, or 0 to forward it.
    int Take(TWinsockCall Call);
    template <class R, class F>
    R Forward(TWinsockCall Call, R FailValue, F&& ToInner);

    TWinsock* InnerImpl;
    mutable std::mutex Lock;
    std::array<TFault, Kinds> Faults{};
    std::array<int, Kinds> Counts{};
};

using TWinsockInstaller = TScopedInstall<TWinsock, SetWinsock>;
