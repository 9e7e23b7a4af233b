/*
 * Wraps the BSD socket calls for the socket library. TEndpoint values are turned into and out of
 * sockaddr structures, every descriptor is opened close-on-exec, and sends and receives never
 * raise SIGPIPE. Results follow the system convention of -1 with errno, and FromSockaddr sets
 * errno itself when it fails. Name, service and protocol look-ups copy what they need from
 * getaddrinfo and the reentrant database calls into owned strings and vectors before the system's
 * storage goes.
 */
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

// The system's form of an endpoint, and its length.
socklen_t ToSockaddr(const TEndpoint& E, sockaddr_storage* S) {
    *S = sockaddr_storage{};
    // Any family other than V4 is written as IPv6.
    if (E.Family == TFamily::V4) {
        sockaddr_in A{};
        A.sin_family = AF_INET;
        // TEndpoint keeps the port and address bytes in network order, as sockaddr does, so they
        // are copied without conversion.
        A.sin_port = E.Port;
        std::memcpy(&A.sin_addr.s_addr, E.Address, 4);
        std::memcpy(S, &A, sizeof A);
        return sizeof A;
    }
    sockaddr_in6 A{};
    A.sin6_family = AF_INET6;
    A.sin6_port = E.Port;
    A.sin6_flowinfo = E.FlowInfo;
    std::memcpy(A.sin6_addr.s6_addr, E.Address, 16);
    A.sin6_scope_id = E.ScopeId;
    std::memcpy(S, &A, sizeof A);
    return sizeof A;
}

// Only IPv4 and IPv6 sockets are ever made, so anything else is an address we cannot express.
bool FromSockaddr(const sockaddr_storage& S, socklen_t Len, TEndpoint* E) {
    // An address shorter than its family's structure is refused in the same way as an unknown
    // family.
    if (S.ss_family == AF_INET && Len >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        sockaddr_in A;
        std::memcpy(&A, &S, sizeof A);
        *E = TEndpoint::V4(A.sin_addr.s_addr, A.sin_port);
        return true;
    }
    if (S.ss_family == AF_INET6 && Len >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        sockaddr_in6 A;
        std::memcpy(&A, &S, sizeof A);
        *E = TEndpoint{};
        E->Family = TFamily::V6;
        std::memcpy(E->Address, A.sin6_addr.s6_addr, 16);
        E->Port = A.sin6_port;
        E->FlowInfo = A.sin6_flowinfo;
        E->ScopeId = A.sin6_scope_id;
        return true;
    }
    // Set so that callers can report this like a failed system call.
    errno = EAFNOSUPPORT;
    return false;
}

int Flags(bool Urgent, bool Peek) {
    // MSG_NOSIGNAL turns a send on a closed connection into an EPIPE error instead of a SIGPIPE
    // that would end the process.
    return MSG_NOSIGNAL | (Urgent ? MSG_OOB : 0) | (Peek ? MSG_PEEK : 0);
}

template <class Call>
int Endpoint(int Fd, TEndpoint* E, Call&& GetName) {
    sockaddr_storage S{};
    socklen_t Len = sizeof S;
    // Len starts at the size of the storage and comes back as the address's real length, which
    // FromSockaddr checks.
    if (GetName(Fd, reinterpret_cast<sockaddr*>(&S), &Len) != 0) return -1;
    // A null E asks only whether the call succeeds; TPosixSocket uses this to learn whether a peer
    // exists.
    if (!E) return 0;
    return FromSockaddr(S, Len, E) ? 0 : -1;
}

// The reentrant look-ups want a scratch buffer that their result points into; Lookup copies what
// it needs before the buffer goes, and is called again with a larger one while it is too small.
template <class Call>
void WithScratch(Call&& Lookup) {
    std::vector<char> Scratch(1024);
    // Sizes double from 1024 up to at most 1 MiB, so there are at most 11 tries. Any result other
    // than ERANGE ends the loop, and by then Lookup has already copied out any hit.
    while (Lookup(Scratch.data(), Scratch.size()) == ERANGE && Scratch.size() < (1u << 20))
        Scratch.resize(Scratch.size() * 2);
}

std::vector<std::string> Strings(char** List) {
    std::vector<std::string> Out;
    // A null list gives an empty vector.
    for (; List && *List; ++List) Out.emplace_back(*List);
    return Out;
}

}  // namespace

TEndpoint TEndpoint::V4(uint32_t Address, uint16_t Port) {
    TEndpoint E;
    std::memcpy(E.Address, &Address, 4);
    E.Port = Port;
    return E;
}

uint32_t TEndpoint::V4Address() const {
    uint32_t A;
    std::memcpy(&A, Address, 4);
    return A;
}

// Ports are ignored; all 16 address bytes are compared, whatever the family.
bool TEndpoint::SameAddress(const TEndpoint& Other) const {
    return Family == Other.Family && std::memcmp(Address, Other.Address, 16) == 0;
}

int OpenSocket(TFamily Family, bool Stream, int Protocol) {
    // SOCK_CLOEXEC keeps the descriptor out of programs this process executes, and it is set
    // together with the socket's creation.
    return ::socket(Family == TFamily::V4 ? AF_INET : AF_INET6,
                    (Stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, Protocol);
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
    sockaddr_storage S;
    const socklen_t Len = ToSockaddr(Local, &S);
    return ::bind(Fd, reinterpret_cast<const sockaddr*>(&S), Len);
}

int Connect(int Fd, TEndpoint Peer) {
    sockaddr_storage S;
    const socklen_t Len = ToSockaddr(Peer, &S);
    return ::connect(Fd, reinterpret_cast<const sockaddr*>(&S), Len);
}

int Listen(int Fd, int Backlog) {
    return ::listen(Fd, Backlog);
}

int Accept(int Fd, TEndpoint* Peer) {
    sockaddr_storage S{};
    socklen_t Len = sizeof S;
    // accept4 sets close-on-exec on the new descriptor in the same call.
    const int New = ::accept4(Fd, reinterpret_cast<sockaddr*>(&S), &Len, SOCK_CLOEXEC);
    if (New < 0 || !Peer) return New;
    // When the peer's address cannot be expressed, the new connection is closed; errno is saved
    // because close may change it.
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
    sockaddr_storage S;
    const socklen_t AddrLen = ToSockaddr(To, &S);
    return ::sendto(Fd, Buf, Len, Flags(Urgent, false), reinterpret_cast<const sockaddr*>(&S),
                    AddrLen);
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
    // Reached only for a value outside the listed options.
    errno = ENOPROTOOPT;
    return -1;
}

int SetLinger(int Fd, bool On, int Seconds) {
    const linger L{On ? 1 : 0, Seconds};
    return ::setsockopt(Fd, SOL_SOCKET, SO_LINGER, &L, sizeof L);
}

// Reading SO_ERROR also clears the pending error.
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

TLookup ResolveAddresses(const std::string& Name, std::vector<TEndpoint>* Addresses,
                         std::string* Canonical) {
    addrinfo Hints{};
    Hints.ai_family = AF_UNSPEC;
    Hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
    // AI_CANONNAME makes the first entry carry the canonical name.
    Hints.ai_flags = AI_CANONNAME;
    addrinfo* List = nullptr;
    const int Rc = ::getaddrinfo(Name.c_str(), nullptr, &Hints, &List);
    switch (Rc) {
        case 0:
            break;
        // All three mean the name has no address to give, so each is reported as NotFound.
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
        sockaddr_storage S{};
        TEndpoint E;
        if (A->ai_addrlen > sizeof S) continue;
        std::memcpy(&S, A->ai_addr, A->ai_addrlen);
        if (!FromSockaddr(S, A->ai_addrlen, &E)) continue;
        // No service was asked for, so ports are zeroed and endpoints are compared by address
        // alone: a host listed twice with the same address yields one entry.
        E.Port = 0;
        const auto Same = [&E](const TEndpoint& Other) { return Other.SameAddress(E); };
        if (std::none_of(Addresses->begin(), Addresses->end(), Same)) Addresses->push_back(E);
    }
    ::freeaddrinfo(List);
    // Every entry may have been skipped, so a successful getaddrinfo can still end in NotFound.
    return Addresses->empty() ? TLookup::NotFound : TLookup::Found;
}

bool ParseAddress(TFamily Family, const char* Text, uint8_t* Address) {
    // inet_pton returns 1 only for valid text; Address must hold 4 bytes for V4 and 16 bytes for
    // V6.
    return ::inet_pton(Family == TFamily::V4 ? AF_INET : AF_INET6, Text, Address) == 1;
}

void FormatAddress(TFamily Family, const uint8_t* Address, char* Out) {
    // Out must hold INET6_ADDRSTRLEN characters; a failure leaves it as an empty string.
    if (!::inet_ntop(Family == TFamily::V4 ? AF_INET : AF_INET6, Address, Out, INET6_ADDRSTRLEN))
        Out[0] = '\0';
}

bool FindService(const char* Name, const char* Protocol, TServiceEntry* Entry) {
    bool Found = false;
    WithScratch([&](char* Buf, size_t Len) {
        servent Result{};
        servent* Hit = nullptr;
        // ERANGE means the scratch buffer is too small and makes WithScratch retry with a larger
        // one; 0 with a null Hit means the service is unknown.
        const int Rc = ::getservbyname_r(Name, Protocol, &Result, Buf, Len, &Hit);
        if (Rc == 0 && Hit) {
            Found = true;
            Entry->Name = Hit->s_name;
            Entry->Aliases = Strings(Hit->s_aliases);
            // s_port is already in network order, so it is kept unchanged.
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
