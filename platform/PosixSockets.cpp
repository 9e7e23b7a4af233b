#include "platform/PosixSockets.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Posix {
namespace {

sockaddr_in ToSockaddr(TEndpoint E) {
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_port = E.Port;
    A.sin_addr.s_addr = E.Address;
    return A;
}

// Only IPv4 sockets are ever made, so anything else is an address we cannot express.
bool FromSockaddr(const sockaddr_storage& S, socklen_t Len, TEndpoint* E) {
    if (S.ss_family != AF_INET || Len < static_cast<socklen_t>(sizeof(sockaddr_in))) {
        errno = EAFNOSUPPORT;
        return false;
    }
    sockaddr_in A;
    std::memcpy(&A, &S, sizeof A);
    E->Address = A.sin_addr.s_addr;
    E->Port = A.sin_port;
    return true;
}

int Flags(bool Urgent, bool Peek) {
    return MSG_NOSIGNAL | (Urgent ? MSG_OOB : 0) | (Peek ? MSG_PEEK : 0);
}

template <class Call>
int Endpoint(int Fd, TEndpoint* E, Call&& GetName) {
    sockaddr_storage S{};
    socklen_t Len = sizeof S;
    if (GetName(Fd, reinterpret_cast<sockaddr*>(&S), &Len) != 0) return -1;
    if (!E) return 0;
    return FromSockaddr(S, Len, E) ? 0 : -1;
}

// The reentrant look-ups want a scratch buffer that their result points into; Lookup copies what
// it needs before the buffer goes, and is called again with a larger one while it is too small.
template <class Call>
void WithScratch(Call&& Lookup) {
    std::vector<char> Scratch(1024);
    while (Lookup(Scratch.data(), Scratch.size()) == ERANGE && Scratch.size() < (1u << 20))
        Scratch.resize(Scratch.size() * 2);
}

std::vector<std::string> Strings(char** List) {
    std::vector<std::string> Out;
    for (; List && *List; ++List) Out.emplace_back(*List);
    return Out;
}

}  // namespace

int OpenSocket(bool Stream, int Protocol) {
    return ::socket(AF_INET, (Stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, Protocol);
}

int Close(int Fd) {
    return ::close(Fd);
}

// One call where F_GETFL and F_SETFL take two: every connection pays for it.
int SetNonBlocking(int Fd, bool NonBlocking) {
    int On = NonBlocking ? 1 : 0;
    return ::ioctl(Fd, FIONBIO, &On);
}

int Bind(int Fd, TEndpoint Local) {
    const sockaddr_in A = ToSockaddr(Local);
    return ::bind(Fd, reinterpret_cast<const sockaddr*>(&A), sizeof A);
}

int Connect(int Fd, TEndpoint Peer) {
    const sockaddr_in A = ToSockaddr(Peer);
    return ::connect(Fd, reinterpret_cast<const sockaddr*>(&A), sizeof A);
}

int Listen(int Fd, int Backlog) {
    return ::listen(Fd, Backlog);
}

int Accept(int Fd, TEndpoint* Peer) {
    sockaddr_storage S{};
    socklen_t Len = sizeof S;
    const int New = ::accept4(Fd, reinterpret_cast<sockaddr*>(&S), &Len, SOCK_CLOEXEC);
    if (New < 0 || !Peer) return New;
    if (!FromSockaddr(S, Len, Peer)) {
        const int Saved = errno;
        ::close(New);
        errno = Saved;
        return -1;
    }
    return New;
}

int Shutdown(int Fd, TShutdown How) {
    const int H = How == TShutdown::Receive ? SHUT_RD
                  : How == TShutdown::Send  ? SHUT_WR
                                            : SHUT_RDWR;
    return ::shutdown(Fd, H);
}

long Send(int Fd, const void* Buf, size_t Len, bool Urgent) {
    return ::send(Fd, Buf, Len, Flags(Urgent, false));
}

long SendTo(int Fd, const void* Buf, size_t Len, bool Urgent, TEndpoint To) {
    const sockaddr_in A = ToSockaddr(To);
    return ::sendto(Fd, Buf, Len, Flags(Urgent, false), reinterpret_cast<const sockaddr*>(&A),
                    sizeof A);
}

long Receive(int Fd, void* Buf, size_t Len, bool Urgent, bool Peek) {
    return ::recv(Fd, Buf, Len, Flags(Urgent, Peek));
}

long ReceiveFrom(int Fd, void* Buf, size_t Len, bool Urgent, bool Peek, TEndpoint* From,
                 bool* Truncated) {
    sockaddr_storage S{};
    iovec Io{Buf, Len};
    msghdr Msg{};
    Msg.msg_name = &S;
    Msg.msg_namelen = sizeof S;
    Msg.msg_iov = &Io;
    Msg.msg_iovlen = 1;
    const long N = ::recvmsg(Fd, &Msg, Flags(Urgent, Peek));
    if (N < 0) return N;
    *Truncated = (Msg.msg_flags & MSG_TRUNC) != 0;
    if (!From) return N;
    // A connected stream socket leaves the address empty; report the peer's then.
    if (Msg.msg_namelen == 0) return PeerEndpoint(Fd, From) == 0 ? N : -1;
    return FromSockaddr(S, Msg.msg_namelen, From) ? N : -1;
}

int SetOption(int Fd, TOption Option, bool On) {
    const int Value = On ? 1 : 0;
    switch (Option) {
        case TOption::ReuseAddr:
            return ::setsockopt(Fd, SOL_SOCKET, SO_REUSEADDR, &Value, sizeof Value);
        case TOption::KeepAlive:
            return ::setsockopt(Fd, SOL_SOCKET, SO_KEEPALIVE, &Value, sizeof Value);
        case TOption::Broadcast:
            return ::setsockopt(Fd, SOL_SOCKET, SO_BROADCAST, &Value, sizeof Value);
        case TOption::NoDelay:
            return ::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &Value, sizeof Value);
    }
    errno = ENOPROTOOPT;
    return -1;
}

int SetLinger(int Fd, bool On, int Seconds) {
    const linger L{On ? 1 : 0, Seconds};
    return ::setsockopt(Fd, SOL_SOCKET, SO_LINGER, &L, sizeof L);
}

int TakeSocketError(int Fd, int* Error) {
    socklen_t Len = sizeof *Error;
    return ::getsockopt(Fd, SOL_SOCKET, SO_ERROR, Error, &Len);
}

int BytesReadable(int Fd, int* Count) {
    return ::ioctl(Fd, FIONREAD, Count);
}

int LocalEndpoint(int Fd, TEndpoint* Local) {
    return Endpoint(Fd, Local, ::getsockname);
}

int PeerEndpoint(int Fd, TEndpoint* Peer) {
    return Endpoint(Fd, Peer, ::getpeername);
}

TLookup ResolveHost(const std::string& Name, std::vector<uint32_t>* Addresses,
                    std::string* Canonical) {
    addrinfo Hints{};
    Hints.ai_family = AF_INET;
    Hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
    Hints.ai_flags = AI_CANONNAME;
    addrinfo* List = nullptr;
    const int Rc = ::getaddrinfo(Name.c_str(), nullptr, &Hints, &List);
    switch (Rc) {
        case 0:
            break;
        case EAI_NONAME:
        case EAI_NODATA:
        case EAI_ADDRFAMILY:
            return TLookup::NotFound;
        case EAI_AGAIN:
            return TLookup::TryAgain;
        case EAI_MEMORY:
            return TLookup::NoMemory;
        default:
            return TLookup::Failed;
    }
    Addresses->clear();
    *Canonical = List->ai_canonname ? List->ai_canonname : Name;
    for (const addrinfo* A = List; A; A = A->ai_next) {
        if (A->ai_family != AF_INET || A->ai_addrlen < sizeof(sockaddr_in)) continue;
        sockaddr_in In;
        std::memcpy(&In, A->ai_addr, sizeof In);
        if (std::find(Addresses->begin(), Addresses->end(), In.sin_addr.s_addr) == Addresses->end())
            Addresses->push_back(In.sin_addr.s_addr);
    }
    ::freeaddrinfo(List);
    return Addresses->empty() ? TLookup::NotFound : TLookup::Found;
}

bool FindService(const char* Name, const char* Protocol, TServiceEntry* Entry) {
    bool Found = false;
    WithScratch([&](char* Buf, size_t Len) {
        servent Result{};
        servent* Hit = nullptr;
        const int Rc = ::getservbyname_r(Name, Protocol, &Result, Buf, Len, &Hit);
        if (Rc == 0 && Hit) {
            Found = true;
            Entry->Name = Hit->s_name;
            Entry->Aliases = Strings(Hit->s_aliases);
            Entry->Port = static_cast<uint16_t>(Hit->s_port);
            Entry->Protocol = Hit->s_proto ? Hit->s_proto : "";
        }
        return Rc;
    });
    return Found;
}

bool FindProtocol(const char* Name, TProtocolEntry* Entry) {
    bool Found = false;
    WithScratch([&](char* Buf, size_t Len) {
        protoent Result{};
        protoent* Hit = nullptr;
        const int Rc = ::getprotobyname_r(Name, &Result, Buf, Len, &Hit);
        if (Rc == 0 && Hit) {
            Found = true;
            Entry->Name = Hit->p_name;
            Entry->Aliases = Strings(Hit->p_aliases);
            Entry->Number = Hit->p_proto;
        }
        return Rc;
    });
    return Found;
}

}  // namespace Posix
