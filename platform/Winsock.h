#pragma once
// The socket-library operations the program relies on, under their Winsock 1.1 names, shapes and
// constants, behind one interface: a Win32 build could pass straight through to wsock32, and tests
// install fault-injecting wrappers. Callers never see the operating system's own socket headers,
// whose names and constants differ. The 1.1 operations stay IPv4 only, as that library was; the few
// later ones below them (WSASocketA, getaddrinfo, inet_pton, ...) bring IPv6, and the calls that
// take an address (connect, bind, accept, ...) take the family of the socket they act on.
#include <cstdint>

#include "platform/Windows.h"

using SOCKET = UINT_PTR;
using WORD = uint16_t;
using HANDLE = void*;

constexpr SOCKET INVALID_SOCKET = ~static_cast<SOCKET>(0);
constexpr int SOCKET_ERROR = -1;

struct IN_ADDR {
    uint32_t S_addr;  // network byte order
};

struct SOCKADDR {
    uint16_t sa_family;
    char sa_data[14];
};

struct SOCKADDR_IN {
    int16_t sin_family;
    uint16_t sin_port;  // network byte order
    IN_ADDR sin_addr;
    char sin_zero[8];
};
static_assert(sizeof(SOCKADDR_IN) == 16 && sizeof(SOCKADDR) == 16);

struct IN6_ADDR {
    uint8_t Byte[16];
};

struct SOCKADDR_IN6 {
    int16_t sin6_family;
    uint16_t sin6_port;      // network byte order
    uint32_t sin6_flowinfo;  // network byte order
    IN6_ADDR sin6_addr;
    uint32_t sin6_scope_id;
};
static_assert(sizeof(SOCKADDR_IN6) == 28);

// Room for an address of any family; ss_family tells which.
struct alignas(8) SOCKADDR_STORAGE {
    int16_t ss_family;
    char ss_pad[126];
};
static_assert(sizeof(SOCKADDR_STORAGE) == 128);

struct ADDRINFOA {
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    size_t ai_addrlen;
    char* ai_canonname;
    SOCKADDR* ai_addr;
    ADDRINFOA* ai_next;
};

struct HOSTENT {
    char* h_name;
    char** h_aliases;
    int16_t h_addrtype;
    int16_t h_length;
    char** h_addr_list;  // null-terminated list of h_length-byte addresses in network order
};

struct SERVENT {
    char* s_name;
    char** s_aliases;
    int16_t s_port;  // network byte order
    char* s_proto;
};

struct PROTOENT {
    char* p_name;
    char** p_aliases;
    int16_t p_proto;
};

constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    uint16_t iMaxSockets;
    uint16_t iMaxUdpDg;
    char* lpVendorInfo;
};

struct LINGER {
    uint16_t l_onoff;
    uint16_t l_linger;
};

constexpr int AF_UNSPEC = 0;
constexpr int AF_INET = 2;
constexpr int AF_INET6 = 23;
constexpr int SOCK_STREAM = 1;
constexpr int SOCK_DGRAM = 2;
constexpr int IPPROTO_TCP = 6;
constexpr int IPPROTO_UDP = 17;

constexpr int SOL_SOCKET = 0xFFFF;
constexpr int SO_REUSEADDR = 0x0004;
constexpr int SO_KEEPALIVE = 0x0008;
constexpr int SO_BROADCAST = 0x0020;
constexpr int SO_LINGER = 0x0080;

constexpr int MSG_OOB = 0x1;
constexpr int MSG_PEEK = 0x2;

constexpr long FIONREAD = 0x4004667F;

constexpr uint32_t INADDR_ANY = 0x00000000;
constexpr uint32_t INADDR_NONE = 0xFFFFFFFF;

constexpr int SD_RECEIVE = 0;
constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;

// Event bits of WSAAsyncSelect notifications.
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;

constexpr int MAXGETHOSTSTRUCT = 1024;
// Our own: a buffer this large holds the answer of WSAAsyncGetAddrInfo for some 50 addresses.
constexpr int MAXGETADDRINFOSTRUCT = 4096;

// ADDRINFOA flags.
constexpr int AI_PASSIVE = 0x01;
constexpr int AI_CANONNAME = 0x02;
constexpr int AI_NUMERICHOST = 0x04;

// Text lengths of an address, terminating null included.
constexpr size_t INET_ADDRSTRLEN = 22;
constexpr size_t INET6_ADDRSTRLEN = 65;

constexpr WORD MakeWord(uint8_t Low, uint8_t High) {
    return static_cast<WORD>(Low | (High << 8));
}
// lParam of a notification: event in the low 16 bits, error in the high 16 bits.
constexpr LPARAM WSAMAKESELECTREPLY(int Event, int Error) {
    return static_cast<LPARAM>((static_cast<uint32_t>(Error & 0xFFFF) << 16) |
                               static_cast<uint32_t>(Event & 0xFFFF));
}
constexpr int WSAGETSELECTEVENT(LPARAM L) {
    return static_cast<int>(L & 0xFFFF);
}
constexpr int WSAGETSELECTERROR(LPARAM L) {
    return static_cast<int>((L >> 16) & 0xFFFF);
}
constexpr int WSAGETASYNCERROR(LPARAM L) {
    return static_cast<int>((L >> 16) & 0xFFFF);
}

constexpr int WSA_NOT_ENOUGH_MEMORY = 8;
constexpr int WSABASEERR = 10000;
constexpr int WSAEINTR = WSABASEERR + 4;
constexpr int WSAEBADF = WSABASEERR + 9;
constexpr int WSAEACCES = WSABASEERR + 13;
constexpr int WSAEFAULT = WSABASEERR + 14;
constexpr int WSAEINVAL = WSABASEERR + 22;
constexpr int WSAEMFILE = WSABASEERR + 24;
constexpr int WSAEWOULDBLOCK = WSABASEERR + 35;
constexpr int WSAEINPROGRESS = WSABASEERR + 36;
constexpr int WSAEALREADY = WSABASEERR + 37;
constexpr int WSAENOTSOCK = WSABASEERR + 38;
constexpr int WSAEDESTADDRREQ = WSABASEERR + 39;
constexpr int WSAEMSGSIZE = WSABASEERR + 40;
constexpr int WSAEPROTOTYPE = WSABASEERR + 41;
constexpr int WSAENOPROTOOPT = WSABASEERR + 42;
constexpr int WSAEPROTONOSUPPORT = WSABASEERR + 43;
constexpr int WSAESOCKTNOSUPPORT = WSABASEERR + 44;
constexpr int WSAEOPNOTSUPP = WSABASEERR + 45;
constexpr int WSAEPFNOSUPPORT = WSABASEERR + 46;
constexpr int WSAEAFNOSUPPORT = WSABASEERR + 47;
constexpr int WSAEADDRINUSE = WSABASEERR + 48;
constexpr int WSAEADDRNOTAVAIL = WSABASEERR + 49;
constexpr int WSAENETDOWN = WSABASEERR + 50;
constexpr int WSAENETUNREACH = WSABASEERR + 51;
constexpr int WSAENETRESET = WSABASEERR + 52;
constexpr int WSAECONNABORTED = WSABASEERR + 53;
constexpr int WSAECONNRESET = WSABASEERR + 54;
constexpr int WSAENOBUFS = WSABASEERR + 55;
constexpr int WSAEISCONN = WSABASEERR + 56;
constexpr int WSAENOTCONN = WSABASEERR + 57;
constexpr int WSAESHUTDOWN = WSABASEERR + 58;
constexpr int WSAETOOMANYREFS = WSABASEERR + 59;
constexpr int WSAETIMEDOUT = WSABASEERR + 60;
constexpr int WSAECONNREFUSED = WSABASEERR + 61;
constexpr int WSAELOOP = WSABASEERR + 62;
constexpr int WSAENAMETOOLONG = WSABASEERR + 63;
constexpr int WSAEHOSTDOWN = WSABASEERR + 64;
constexpr int WSAEHOSTUNREACH = WSABASEERR + 65;
constexpr int WSAENOTEMPTY = WSABASEERR + 66;
constexpr int WSAEPROCLIM = WSABASEERR + 67;
constexpr int WSAEUSERS = WSABASEERR + 68;
constexpr int WSAEDQUOT = WSABASEERR + 69;
constexpr int WSAESTALE = WSABASEERR + 70;
constexpr int WSAEREMOTE = WSABASEERR + 71;
constexpr int WSASYSNOTREADY = WSABASEERR + 91;
constexpr int WSAVERNOTSUPPORTED = WSABASEERR + 92;
constexpr int WSANOTINITIALISED = WSABASEERR + 93;
constexpr int WSATYPE_NOT_FOUND = WSABASEERR + 109;
constexpr int WSAHOST_NOT_FOUND = WSABASEERR + 1001;
constexpr int WSATRY_AGAIN = WSABASEERR + 1002;
constexpr int WSANO_RECOVERY = WSABASEERR + 1003;
constexpr int WSANO_DATA = WSABASEERR + 1004;

class TWinsock {
public:
    virtual ~TWinsock() = default;

    virtual int WSAStartup(WORD VersionRequested, WSADATA* Data) = 0;
    virtual int WSACleanup() = 0;

    virtual SOCKET socket(int Af, int Type, int Protocol) = 0;
    virtual int closesocket(SOCKET S) = 0;
    virtual int bind(SOCKET S, const SOCKADDR* Name, int NameLen) = 0;
    virtual int connect(SOCKET S, const SOCKADDR* Name, int NameLen) = 0;
    virtual int listen(SOCKET S, int Backlog) = 0;
    virtual SOCKET accept(SOCKET S, SOCKADDR* Addr, int* AddrLen) = 0;
    virtual int send(SOCKET S, const char* Buf, int Len, int Flags) = 0;
    virtual int sendto(SOCKET S, const char* Buf, int Len, int Flags, const SOCKADDR* To,
                       int ToLen) = 0;
    virtual int recv(SOCKET S, char* Buf, int Len, int Flags) = 0;
    virtual int recvfrom(SOCKET S, char* Buf, int Len, int Flags, SOCKADDR* From, int* FromLen) = 0;
    virtual int shutdown(SOCKET S, int How) = 0;
    virtual int setsockopt(SOCKET S, int Level, int OptName, const char* OptVal, int OptLen) = 0;
    virtual int getsockname(SOCKET S, SOCKADDR* Name, int* NameLen) = 0;
    virtual int getpeername(SOCKET S, SOCKADDR* Name, int* NameLen) = 0;
    virtual int ioctlsocket(SOCKET S, long Cmd, uint32_t* Arg) = 0;

    virtual uint32_t inet_addr(const char* Cp) = 0;
    // Points into storage of the calling thread, valid until its next call.
    virtual char* inet_ntoa(IN_ADDR In) = 0;
    // Blocking look-ups; the entries point into storage of the calling thread.
    virtual HOSTENT* gethostbyname(const char* Name) = 0;
    virtual SERVENT* getservbyname(const char* Name, const char* Proto) = 0;
    virtual PROTOENT* getprotobyname(const char* Name) = 0;

    virtual int WSAAsyncSelect(SOCKET S, HWND Wnd, UINT Msg, long Event) = 0;
    virtual HANDLE WSAAsyncGetHostByName(HWND Wnd, UINT Msg, const char* Name, char* Buf,
                                         int BufLen) = 0;
    virtual int WSACancelAsyncRequest(HANDLE AsyncTaskHandle) = 0;

    virtual int WSAGetLastError() = 0;
    virtual void WSASetLastError(int Error) = 0;

    // The later operations. A socket of either family (AF_INET, AF_INET6); ProtocolInfo must be
    // null and Group and Flags 0, for no other use is made of them here.
    virtual SOCKET WSASocketA(int Af, int Type, int Protocol, void* ProtocolInfo, unsigned Group,
                              DWORD Flags) = 0;
    // Every address of NodeName (a name, or an address of either family in its text form) as a
    // list the caller frees with freeaddrinfo; 0 or the Winsock error, which is returned (and
    // recorded as the last error), as Winsock's getaddrinfo does. Hints may be null; its flags
    // may be AI_PASSIVE, AI_CANONNAME and AI_NUMERICHOST.
    virtual int getaddrinfo(const char* NodeName, const char* ServiceName, const ADDRINFOA* Hints,
                            ADDRINFOA** Result) = 0;
    virtual void freeaddrinfo(ADDRINFOA* Info) = 0;
    // getaddrinfo on a helper thread, in the manner of WSAAsyncGetHostByName: the completion is
    // posted to Wnd (wParam the task handle, lParam the buffer size needed in its low 16 bits and
    // the error in its high 16 bits), the list laid out in the caller's buffer, every pointer
    // pointing into it, so that there is nothing to free. WSACancelAsyncRequest cancels it.
    virtual HANDLE WSAAsyncGetAddrInfo(HWND Wnd, UINT Msg, const char* NodeName,
                                       const char* ServiceName, const ADDRINFOA* Hints, char* Buf,
                                       int BufLen) = 0;
    // Text and binary forms of an address of either family: 1 for a text that is one, 0 for one
    // that is not, -1 for another family (WSAEAFNOSUPPORT). IPv4 takes only a.b.c.d in decimal.
    virtual int inet_pton(int Family, const char* Text, void* Address) = 0;
    // Dst, or null for another family (WSAEAFNOSUPPORT) or a buffer too small (WSAEINVAL).
    virtual const char* inet_ntop(int Family, const void* Address, char* Dst, size_t Size) = 0;

    static constexpr uint16_t htons(uint16_t V) {
        return static_cast<uint16_t>((V << 8) | (V >> 8));
    }
    static constexpr uint16_t ntohs(uint16_t V) { return htons(V); }
};

// The installed implementation; the POSIX one unless a test installed another.
TWinsock& Winsock();
// Installs Impl (not owned), or the default again for nullptr; returns the previous one.
TWinsock* SetWinsock(TWinsock* Impl);
