/*
 * Carries out the Winsock calls of TWinsock on the system's sockets through the Posix functions.
 * Nearly every socket call starts with Find, which maps the caller's handle to a shared
 * TPosixSocket in the Sockets table and fails with WSANOTINITIALISED until WSAStartup has run. The
 * call then turns Winsock address records, flags and options into Posix endpoints and options,
 * makes the system call, and tells the TPosixSocket what happened so that it can send its
 * notifications. Failures become Winsock codes in the thread's LastError through Fail and
 * FailErrno. The last WSACleanup empties the table and cancels the lookups that Lookups still
 * runs.
 */
#include "platform/PosixWinsock.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/AddrInfo.h"
#include "platform/HostEntry.h"
#include "platform/HostResolver.h"
#include "platform/InetText.h"
#include "platform/NetDatabase.h"
#include "platform/PosixSocket.h"
#include "platform/PosixSockets.h"
#include "platform/WinsockAddress.h"
#include "platform/WinsockErrors.h"

namespace {
// One value per thread, shared by every library instance on that thread. WSAGetLastError and
// WSASetLastError reach it without the lock.
thread_local int LastError = 0;

constexpr WORD SupportedVersion = MakeWord(1, 1);
constexpr long AllEvents = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;
// Winsock-side names compared with the caller's Level and OptName. The system's own values are
// chosen inside the Posix functions that BoolOption leads to.
constexpr int SOL_TCP_LEVEL = IPPROTO_TCP;
constexpr int TCP_NODELAY_OPTION = 0x0001;

// Copies at most Size - 1 characters and always ends the text with a NUL. Size must be at least 1.
// For example, Size 4 and "Running" give "Run".
void CopyText(char* To, size_t Size, const char* Text) {
    std::strncpy(To, Text, Size - 1);
    To[Size - 1] = '\0';
}

// Checks the length against the socket's own family, not the family of the address that will be
// written. A null Name or NameLen counts as no room, and callers report WSAEFAULT.
bool RoomForAddress(const SOCKADDR* Name, const int* NameLen, Posix::TFamily Family) {
    return Name && NameLen && *NameLen >= AddressLength(Family);
}

// The caller has checked that the record fits.
void FromEndpoint(const Posix::TEndpoint& E, SOCKADDR* Name, int* NameLen) {
    // The record is built in full-size storage, and only *NameLen bytes are then copied out. Name
    // therefore needs room only for the family's record, which RoomForAddress has checked.
    // *NameLen is overwritten with the length written.
    SOCKADDR_STORAGE Record;
    *NameLen = ToAddressRecord(E, &Record);
    std::memcpy(Name, &Record, static_cast<size_t>(*NameLen));
}

// Any family other than AF_INET and AF_INET6 leaves *Family untouched. Callers turn the false
// result into WSAEAFNOSUPPORT.
bool FamilyOf(int Af, Posix::TFamily* Family) {
    if (Af != AF_INET && Af != AF_INET6) return false;
    *Family = Af == AF_INET ? Posix::TFamily::V4 : Posix::TFamily::V6;
    return true;
}

// Options whose Winsock value is a BOOL: any non-zero value (Winsock callers pass -1) means on.
bool BoolOption(int Level, int OptName, Posix::TOption* Option) {
    // SO_LINGER takes a LINGER rather than a BOOL, so setsockopt tests for it before calling here.
    // Any pair not listed here ends as WSAENOPROTOOPT.
    if (Level == SOL_SOCKET && OptName == SO_REUSEADDR)
        *Option = Posix::TOption::ReuseAddr;
    else if (Level == SOL_SOCKET && OptName == SO_KEEPALIVE)
        *Option = Posix::TOption::KeepAlive;
    else if (Level == SOL_SOCKET && OptName == SO_BROADCAST)
        *Option = Posix::TOption::Broadcast;
    else if (Level == SOL_TCP_LEVEL && OptName == TCP_NODELAY_OPTION)
        *Option = Posix::TOption::NoDelay;
    else
        return false;
    return true;
}
}  // namespace

// Bumping the shared counter makes every thread's LastFound stale, even one whose Library pointer
// equals this object's address.
TPosixWinsock::TPosixWinsock() {
    ForgetHandles();  // another library may have stood at this address
}

// Threads' remembered sockets stop matching before the pending lookups are cancelled.
TPosixWinsock::~TPosixWinsock() {
    ForgetHandles();
    Lookups.CancelAll();
}

// Only reads the count under the lock. On failure it records the error itself, so callers just
// return their failure value.
bool TPosixWinsock::Started() {
    std::lock_guard Guard(Lock);
    if (StartCount > 0) return true;
    LastError = WSANOTINITIALISED;
    return false;
}

namespace {
// Bumped whenever a handle stops naming its socket (a close, the last clean-up, a library that
// goes or comes): a thread's remembered socket is good while the count has not moved. Handles are
// never reused, so a socket made meanwhile changes nothing of what a thread remembers.
std::atomic<uint64_t> HandlesForgotten{0};

// The socket a thread asked for last: a download asks for the same one for every chunk.
struct TLastFound {
    // The instance that filled the entry, so one library's memory never answers a Find on another.
    const TPosixWinsock* Library = nullptr;
    SOCKET Handle = INVALID_SOCKET;
    // The counter's value when the entry was stored. Any close or clean-up since then bumps the
    // counter and makes the entry miss.
    uint64_t Generation = 0;
    std::weak_ptr<TPosixSocket> Socket;  // weak: a thread's memory keeps no socket alive
};
// One per thread, so the fast path in Find needs no lock.
thread_local TLastFound LastFound;
}  // namespace

// Every socket call starts here, once per received chunk at least: the thread's last socket
// without a lock, else one lock, not one per check.
TPosixWinsock::TSocketPtr TPosixWinsock::Find(SOCKET S) {
    // The fast path needs the same library, the same handle, an unmoved counter and a socket still
    // alive. For example, recv on handle 0x104 stores the entry under the lock, and the next recv
    // on 0x104 returns without locking, unless some thread has closed a socket in between. The
    // start count is not checked here, because the last clean-up bumps the counter anyway.
    if (LastFound.Library == this && LastFound.Handle == S &&
        LastFound.Generation == HandlesForgotten.load(std::memory_order_acquire)) {
        if (TSocketPtr Socket = LastFound.Socket.lock()) return Socket;
    }
    std::lock_guard Guard(Lock);
    if (StartCount == 0) {
        LastError = WSANOTINITIALISED;
        return nullptr;
    }
    auto It = Sockets.find(S);
    if (It == Sockets.end()) {
        LastError = WSAENOTSOCK;
        return nullptr;
    }
    // The counter is read under the lock. closesocket and WSACleanup bump it while holding that
    // lock, so the stored value is never newer than the table just searched.
    LastFound = {this, S, HandlesForgotten.load(std::memory_order_acquire), It->second};
    return It->second;
}

// Static, and one counter for all instances. Any close anywhere costs every thread one locked
// lookup on its next call.
void TPosixWinsock::ForgetHandles() {
    HandlesForgotten.fetch_add(1, std::memory_order_acq_rel);
}

// Handles start at 0x100 and step by 4, and NextHandle only grows. The first socket is 0x100, the
// second 0x104, and a closed handle is never given out again.
TPosixWinsock::TSocketPtr TPosixWinsock::Register(int Fd, bool Stream, Posix::TFamily Family) {
    std::lock_guard Guard(Lock);
    const SOCKET Handle = NextHandle;
    NextHandle += 4;
    auto Socket = std::make_shared<TPosixSocket>(Fd, Handle, Stream, Family);
    Sockets[Handle] = Socket;
    return Socket;
}

// Records the error and returns SOCKET_ERROR. Calls that return pointers use it as "Fail(E),
// nullptr".
int TPosixWinsock::Fail(int Error) {
    LastError = Error;
    return SOCKET_ERROR;
}

// Reads errno at once. Callers that make other calls after the system call save errno first, as
// accept, Transmit and Receive do.
int TPosixWinsock::FailErrno() {
    return Fail(WinsockErrorOfErrno(errno));
}

SOCKET TPosixWinsock::FailSocket(int Error) {
    Fail(Error);
    return INVALID_SOCKET;
}

// The low byte is the major version and the high byte the minor. MakeWord(2,2) is accepted and
// MakeWord(1,0) is refused. Either way the reply is 1.1. The error is returned rather than
// recorded. Data is checked before the count moves, so a failed start needs no clean-up.
int TPosixWinsock::WSAStartup(WORD VersionRequested, WSADATA* Data) {
    const int Major = VersionRequested & 0xFF, Minor = VersionRequested >> 8;
    if (Major < 1 || (Major == 1 && Minor < 1)) return WSAVERNOTSUPPORTED;
    if (!Data) return WSAEFAULT;
    *Data = WSADATA{};
    Data->wVersion = SupportedVersion;
    Data->wHighVersion = SupportedVersion;
    CopyText(Data->szDescription, sizeof Data->szDescription, "Kelvara sockets over POSIX");
    CopyText(Data->szSystemStatus, sizeof Data->szSystemStatus, "Running");
    Data->iMaxSockets = 0x7FFF;
    Data->iMaxUdpDg = 65467;
    // Each successful start must be matched by one WSACleanup before the sockets are dropped.
    std::lock_guard Guard(Lock);
    ++StartCount;
    return 0;
}

// With two starts, the first clean-up only lowers the count and returns 0, and every socket stays
// usable.
int TPosixWinsock::WSACleanup() {
    std::map<SOCKET, TSocketPtr> Left;
    {
        std::lock_guard Guard(Lock);
        if (StartCount == 0) return Fail(WSANOTINITIALISED);
        if (--StartCount > 0) return 0;
        // The sockets are moved out under the lock and released when Left goes out of scope, after
        // the lock is gone. This keeps socket teardown from running under it.
        Left.swap(Sockets);
        ForgetHandles();
    }
    // The last clean-up ends everything the library still holds, as Winsock's does.
    Lookups.CancelAll();
    return 0;
}

// The 1.1 library knew IPv4 alone; IPv6 sockets come from WSASocketA.
SOCKET TPosixWinsock::socket(int Af, int Type, int Protocol) {
    if (!Started()) return INVALID_SOCKET;
    if (Af != AF_INET) return FailSocket(WSAEAFNOSUPPORT);
    return Open(Posix::TFamily::V4, Type, Protocol);
}

// The address family is checked before the extra arguments. Only their default values, null, 0 and
// 0, are accepted.
SOCKET TPosixWinsock::WSASocketA(int Af, int Type, int Protocol, void* ProtocolInfo, unsigned Group,
                                 DWORD Flags) {
    if (!Started()) return INVALID_SOCKET;
    Posix::TFamily Family;
    if (!FamilyOf(Af, &Family)) return FailSocket(WSAEAFNOSUPPORT);
    if (ProtocolInfo || Group != 0 || Flags != 0) return FailSocket(WSAEINVAL);
    return Open(Family, Type, Protocol);
}

// Only stream and datagram types are accepted. Protocol goes to the system unchanged. errno is
// turned into a Winsock code before anything else runs.
SOCKET TPosixWinsock::Open(Posix::TFamily Family, int Type, int Protocol) {
    if (Type != SOCK_STREAM && Type != SOCK_DGRAM) return FailSocket(WSAESOCKTNOSUPPORT);
    const bool Stream = Type == SOCK_STREAM;
    const int Fd = Posix::OpenSocket(Family, Stream, Protocol);
    if (Fd < 0) return FailSocket(WinsockErrorOfErrno(errno));
    return Register(Fd, Stream, Family)->Handle();
}

int TPosixWinsock::closesocket(SOCKET S) {
    if (!Started()) return SOCKET_ERROR;
    TSocketPtr Socket;
    {
        // The entry is removed and the counter bumped under the lock, so no later Find can return
        // the socket. A thread that already holds the pointer keeps the object alive until it lets
        // go.
        std::lock_guard Guard(Lock);
        auto It = Sockets.find(S);
        if (It == Sockets.end()) return Fail(WSAENOTSOCK);
        Socket = std::move(It->second);
        Sockets.erase(It);
        ForgetHandles();
    }
    // The handle is gone whatever close says: the descriptor is released either way.
    return Socket->Close() == 0 ? 0 : FailErrno();
}

// FromAddressRecord checks the record against the socket's family. A non-zero result is already a
// Winsock error code.
int TPosixWinsock::bind(SOCKET S, const SOCKADDR* Name, int NameLen) {
    TSocketPtr Socket = Find(S);
    if (!Socket) return SOCKET_ERROR;
    Posix::TEndpoint Local;
    if (const int Error = FromAddressRecord(Name, NameLen, Socket->Family(), &Local))
        return Fail(Error);
    return Posix::Bind(Socket->Fd(), Local) == 0 ? 0 : FailErrno();
}

// A datagram connect only sets the default peer, so only streams report ConnectDone or
// ConnectStarted.
int TPosixWinsock::connect(SOCKET S, const SOCKADDR* Name, int NameLen) {
    TSocketPtr Socket = Find(S);
    if (!Socket) return SOCKET_ERROR;
    Posix::TEndpoint Peer;
    if (const int Error = FromAddressRecord(Name, NameLen, Socket->Family(), &Peer))
        return Fail(Error);
    if (Posix::Connect(Socket->Fd(), Peer) == 0) {
        if (Socket->Stream()) Socket->ConnectDone();
        return 0;
    }
    // EINPROGRESS comes from a non-blocking stream. The caller gets WSAEWOULDBLOCK, and the socket
    // learns to report FD_CONNECT later. On a datagram socket the same errno goes through
    // FailErrno.
    if (errno == EINPROGRESS && Socket->Stream()) {
        Socket->ConnectStarted();
        return Fail(WSAEWOULDBLOCK);
    }
    return FailErrno();
}

int TPosixWinsock::listen(SOCKET S, int Backlog) {
    TSocketPtr Socket = Find(S);
    if (!Socket) return SOCKET_ERROR;
    // Datagram sockets are refused before the system call. ListenStarted runs only after the
    // system call succeeds.
    if (!Socket->Stream()) return Fail(WSAEOPNOTSUPP);
    if (Posix::Listen(Socket->Fd(), Backlog) != 0) return FailErrno();
    Socket->ListenStarted();
    return 0;
}

SOCKET TPosixWinsock::accept(SOCKET S, SOCKADDR* Addr, int* AddrLen) {
    TSocketPtr Socket = Find(S);
    if (!Socket) return INVALID_SOCKET;
    // Room is checked before accepting, so no connection is taken off the queue that could not be
    // reported.
    if (Addr && !RoomForAddress(Addr, AddrLen, Socket->Family())) return FailSocket(WSAEFAULT);
    Posix::TEndpoint Peer;
    const int Fd = Posix::Accept(Socket->Fd(), &Peer);
    // errno is saved because Accepted runs before the result is looked at, and it runs whether or
    // not a connection came.
    const int Errno = errno;
    Socket->Accepted();
    if (Fd < 0) return FailSocket(WinsockErrorOfErrno(Errno));
    TSocketPtr New = Register(Fd, true, Socket->Family());
    // If Inherit fails, the new handle is closed through closesocket, which releases both its
    // table entry and its descriptor. The caller then sees Inherit's error and INVALID_SOCKET.
    if (const int Error = New->Inherit(*Socket)) {
        closesocket(New->Handle());
        return FailSocket(Error);
    }
    if (Addr) FromEndpoint(Peer, Addr, AddrLen);
    return New->Handle();
}

// A null Buf is allowed only with Len 0. MSG_OOB is the only flag accepted.
int TPosixWinsock::Transmit(SOCKET S, const char* Buf, int Len, int Flags, const SOCKADDR* To,
                            int ToLen) {
    TSocketPtr Socket = Find(S);
    if (!Socket) return SOCKET_ERROR;
    if (Len < 0 || (!Buf && Len > 0)) return Fail(WSAEFAULT);
    if (Flags & ~MSG_OOB) return Fail(WSAEOPNOTSUPP);
    const bool Urgent = (Flags & MSG_OOB) != 0;
    long N;
    // To is used only on datagram sockets. A stream socket ignores it and sends to its connected
    // peer.
    if (To && !Socket->Stream()) {
        Posix::TEndpoint Peer;
        if (const int Error = FromAddressRecord(To, ToLen, Socket->Family(), &Peer))
            return Fail(Error);
        N = Posix::SendTo(Socket->Fd(), Buf, static_cast<size_t>(Len), Urgent, Peer);
    } else {
        N = Posix::Send(Socket->Fd(), Buf, static_cast<size_t>(Len), Urgent);
    }
    if (N < 0) {
        const int Errno = errno;
        // A full buffer marks the socket as blocked, so FD_WRITE is sent once room comes back.
        if (Errno == EAGAIN || Errno == EWOULDBLOCK) {
            Socket->SendBlocked();
            return Fail(WSAEWOULDBLOCK);
        }
        // The code for a broken pipe comes from the socket's own state rather than from a fixed
        // errno mapping.
        if (Errno == EPIPE) return Fail(Socket->BrokenPipeError());
        return Fail(WinsockErrorOfErrno(Errno));
    }
    // A short write means the buffer filled up: room coming back is worth a notification too.
    if (N < Len) Socket->SendBlocked();
    // For example, sending 1000 bytes when 600 fit returns 600 and marks the socket as blocked.
    return static_cast<int>(N);
}

int TPosixWinsock::send(SOCKET S, const char* Buf, int Len, int Flags) {
    return Transmit(S, Buf, Len, Flags, nullptr, 0);
}

int TPosixWinsock::sendto(SOCKET S, const char* Buf, int Len, int Flags, const SOCKADDR* To,
                          int ToLen) {
    return Transmit(S, Buf, Len, Flags, To, ToLen);
}

// Receive is shared by recv and recvfrom. The argument checks, FromLen's room included, all run
// before any data is read.
int TPosixWinsock::Receive(SOCKET S, char* Buf, int Len, int Flags, SOCKADDR* From, int* FromLen) {
    TSocketPtr Socket = Find(S);
    if (!Socket) return SOCKET_ERROR;
    if (Len < 0 || (!Buf && Len > 0)) return Fail(WSAEFAULT);
    if (From && !RoomForAddress(From, FromLen, Socket->Family())) return Fail(WSAEFAULT);
    if (Flags & ~(MSG_OOB | MSG_PEEK)) return Fail(WSAEOPNOTSUPP);
    const bool Urgent = (Flags & MSG_OOB) != 0, Peek = (Flags & MSG_PEEK) != 0;
    // Once a stream has reached its end, a plain read returns 0 without a system call. Received is
    // still told about the read.
    if (Socket->StreamAtEnd() && !Urgent && !From) {
        Socket->Received(false);
        return 0;
    }
    Posix::TEndpoint Peer;
    bool Truncated = false;
    // A stream has no datagram to cut short and recv wants no message header: the plain call
    // is the cheaper one for the chunks of a download.
    const long N = Socket->Stream() && !From
                       ? Posix::Receive(Socket->Fd(), Buf, static_cast<size_t>(Len), Urgent, Peek)
                       : Posix::ReceiveFrom(Socket->Fd(), Buf, static_cast<size_t>(Len), Urgent,
                                            Peek, From ? &Peer : nullptr, &Truncated);
    // errno is saved because Received may change it. On failure no address is written.
    const int Errno = errno;
    Socket->Received(Urgent);
    if (N < 0) return Fail(WinsockErrorOfErrno(Errno));
    // The sender's address is written before the truncation is reported, so recvfrom fills it even
    // when the result is WSAEMSGSIZE.
    if (From) FromEndpoint(Peer, From, FromLen);
    // A datagram longer than the buffer: the buffer holds its start, the rest is lost.
    if (Truncated) return Fail(WSAEMSGSIZE);
    return static_cast<int>(N);
}

int TPosixWinsock::recv(SOCKET S, char* Buf, int Len, int Flags) {
    return Receive(S, Buf, Len, Flags, nullptr, nullptr);
}

int TPosixWinsock::recvfrom(SOCKET S, char* Buf, int Len, int Flags, SOCKADDR* From, int* FromLen) {
    return Receive(S, Buf, Len, Flags, From, FromLen);
}

int TPosixWinsock::shutdown(SOCKET S, int How) {
    TSocketPtr Socket = Find(S);
    if (!Socket) return SOCKET_ERROR;
    Posix::TShutdown Direction;
    switch (How) {
        case SD_RECEIVE:
            Direction = Posix::TShutdown::Receive;
            break;
        case SD_SEND:
            Direction = Posix::TShutdown::Send;
            break;
        case SD_BOTH:
            Direction = Posix::TShutdown::Both;
            break;
        default:
            return Fail(WSAEINVAL);
    }
    if (Posix::Shutdown(Socket->Fd(), Direction) != 0) return FailErrno();
    // Only SD_SEND and SD_BOTH stop sending, and the socket is told only after the system call
    // succeeds.
    if (How != SD_RECEIVE) Socket->SendShutDown();
    return 0;
}

int TPosixWinsock::setsockopt(SOCKET S, int Level, int OptName, const char* OptVal, int OptLen) {
    TSocketPtr Socket = Find(S);
    if (!Socket) return SOCKET_ERROR;
    if (Level != SOL_SOCKET && Level != SOL_TCP_LEVEL) return Fail(WSAEINVAL);
    // A null OptVal is reported as WSAEFAULT even for an option that is then unknown.
    if (!OptVal) return Fail(WSAEFAULT);
    Posix::TOption Option;
    int Rc;
    if (Level == SOL_SOCKET && OptName == SO_LINGER) {
        LINGER L;
        // OptVal is copied with memcpy because a char buffer need not be aligned. A longer OptLen
        // is accepted, and only the first bytes are read. l_linger goes through as seconds.
        if (OptLen < static_cast<int>(sizeof L)) return Fail(WSAEFAULT);
        std::memcpy(&L, OptVal, sizeof L);
        Rc = Posix::SetLinger(Socket->Fd(), L.l_onoff != 0, L.l_linger);
    } else if (BoolOption(Level, OptName, &Option)) {
        int Value;
        if (OptLen < static_cast<int>(sizeof Value)) return Fail(WSAEFAULT);
        std::memcpy(&Value, OptVal, sizeof Value);
        Rc = Posix::SetOption(Socket->Fd(), Option, Value != 0);
    } else {
        return Fail(WSAENOPROTOOPT);
    }
    return Rc == 0 ? 0 : FailErrno();
}

int TPosixWinsock::getsockname(SOCKET S, SOCKADDR* Name, int* NameLen) {
    TSocketPtr Socket = Find(S);
    if (!Socket) return SOCKET_ERROR;
    // NameLen must allow the socket family's record, and it is rewritten with the length actually
    // written.
    if (!RoomForAddress(Name, NameLen, Socket->Family())) return Fail(WSAEFAULT);
    Posix::TEndpoint Local;
    if (Posix::LocalEndpoint(Socket->Fd(), &Local) != 0) return FailErrno();
    FromEndpoint(Local, Name, NameLen);
    return 0;
}

int TPosixWinsock::getpeername(SOCKET S, SOCKADDR* Name, int* NameLen) {
    TSocketPtr Socket = Find(S);
    if (!Socket) return SOCKET_ERROR;
    if (!RoomForAddress(Name, NameLen, Socket->Family())) return Fail(WSAEFAULT);
    Posix::TEndpoint Peer;
    if (Posix::PeerEndpoint(Socket->Fd(), &Peer) != 0) return FailErrno();
    FromEndpoint(Peer, Name, NameLen);
    return 0;
}

int TPosixWinsock::ioctlsocket(SOCKET S, long Cmd, uint32_t* Arg) {
    TSocketPtr Socket = Find(S);
    if (!Socket) return SOCKET_ERROR;
    // FIONREAD is the only command. The readable count goes back as an unsigned value.
    if (Cmd != FIONREAD) return Fail(WSAEINVAL);
    if (!Arg) return Fail(WSAEFAULT);
    int Count = 0;
    if (Posix::BytesReadable(Socket->Fd(), &Count) != 0) return FailErrno();
    *Arg = static_cast<uint32_t>(Count);
    return 0;
}

// Pure conversions: they need no started library and have no error to record.
uint32_t TPosixWinsock::inet_addr(const char* Cp) {
    uint32_t Address;
    return ParseInetAddress(Cp, &Address) ? Address : INADDR_NONE;
}

// The buffer belongs to the calling thread, and each call overwrites the last result. Sixteen
// characters hold the longest dotted form plus its NUL.
char* TPosixWinsock::inet_ntoa(IN_ADDR In) {
    thread_local char Text[16];
    FormatInetAddress(In.S_addr, Text);
    return Text;
}

// The record lives in thread-local storage until the same thread's next call. The size rounds up
// by a whole unit: 37 bytes need 5 units (40 bytes), and 40 bytes take 6.
HOSTENT* TPosixWinsock::gethostbyname(const char* Name) {
    thread_local std::vector<uint64_t> Storage;  // 8-byte units keep the record aligned
    if (!Started()) return nullptr;
    if (!Name) return Fail(WSAEFAULT), nullptr;
    std::vector<uint32_t> Addresses;
    std::string Canonical;
    // The lookup's outcome becomes a Winsock code, where zero means found.
    if (const int Error = WinsockErrorOfLookup(ResolveIpv4Host(Name, &Addresses, &Canonical)))
        return Fail(Error), nullptr;
    Storage.resize(HostEntrySize(Canonical, Addresses) / sizeof(uint64_t) + 1);
    char* Buf = reinterpret_cast<char*>(Storage.data());
    WriteHostEntry(Buf, Storage.size() * sizeof(uint64_t), Canonical, Addresses);
    return reinterpret_cast<HOSTENT*>(Buf);
}

SERVENT* TPosixWinsock::getservbyname(const char* Name, const char* Proto) {
    if (!Started()) return nullptr;
    if (!Name) return Fail(WSAEFAULT), nullptr;
    SERVENT* Entry = FindServiceEntry(Name, Proto);
    // A name missing from the database gives a null entry with WSANO_DATA recorded.
    if (!Entry) Fail(WSANO_DATA);
    return Entry;
}

PROTOENT* TPosixWinsock::getprotobyname(const char* Name) {
    if (!Started()) return nullptr;
    if (!Name) return Fail(WSAEFAULT), nullptr;
    PROTOENT* Entry = FindProtocolEntry(Name);
    if (!Entry) Fail(WSANO_DATA);
    return Entry;
}

int TPosixWinsock::WSAAsyncSelect(SOCKET S, HWND Wnd, UINT Msg, long Event) {
    TSocketPtr Socket = Find(S);
    if (!Socket) return SOCKET_ERROR;
    if (Event & ~AllEvents) return Fail(WSAEINVAL);
    // A zero Event or Msg needs no window. Any other selection must name one.
    if (Event != 0 && Msg != 0 && !Wnd) return Fail(WSAEINVAL);
    if (const int Error = Socket->Select(Wnd, Msg, Event)) return Fail(Error);
    return 0;
}

HANDLE TPosixWinsock::WSAAsyncGetHostByName(HWND Wnd, UINT Msg, const char* Name, char* Buf,
                                            int BufLen) {
    if (!Started()) return nullptr;
    // Any failure from Lookups.Start comes back through Error.
    if (!Name || !Buf || !Wnd) return Fail(WSAEFAULT), nullptr;
    int Error = 0;
    HANDLE Task = Lookups.Start(Wnd, Msg, Name, Buf, BufLen, &Error);
    if (!Task) Fail(Error);
    return Task;
}

int TPosixWinsock::WSACancelAsyncRequest(HANDLE AsyncTaskHandle) {
    if (!Started()) return SOCKET_ERROR;
    // An unknown or finished task handle gives WSAEINVAL.
    return Lookups.Cancel(AsyncTaskHandle) ? 0 : Fail(WSAEINVAL);
}

int TPosixWinsock::getaddrinfo(const char* NodeName, const char* ServiceName,
                               const ADDRINFOA* Hints, ADDRINFOA** Result) {
    // The error is both returned and recorded. *Result is nulled first, so a failed call never
    // leaves the caller's old pointer behind.
    if (!Result) return Fail(WSAEFAULT), WSAEFAULT;
    *Result = nullptr;
    if (!Started()) return WSANOTINITIALISED;
    TAddrInfoAnswer Answer;
    if (const int Error = LookUpAddrInfo(NodeName, ServiceName, Hints, &Answer))
        return Fail(Error), Error;
    // One block, so that freeaddrinfo has one thing to free; 8-byte units keep it aligned.
    const size_t Units = (AddrInfoSize(Answer) + sizeof(uint64_t) - 1) / sizeof(uint64_t);
    auto* Block = new (std::nothrow) uint64_t[Units];
    if (!Block) return Fail(WSA_NOT_ENOUGH_MEMORY), WSA_NOT_ENOUGH_MEMORY;
    WriteAddrInfo(reinterpret_cast<char*>(Block), Units * sizeof(uint64_t), Answer);
    *Result = reinterpret_cast<ADDRINFOA*>(Block);
    return 0;
}

void TPosixWinsock::freeaddrinfo(ADDRINFOA* Info) {
    // Accepts only pointers from getaddrinfo, since delete[] must match its uint64_t array. A null
    // pointer does nothing.
    delete[] reinterpret_cast<uint64_t*>(Info);
}

HANDLE TPosixWinsock::WSAAsyncGetAddrInfo(HWND Wnd, UINT Msg, const char* NodeName,
                                          const char* ServiceName, const ADDRINFOA* Hints,
                                          char* Buf, int BufLen) {
    if (!Started()) return nullptr;
    // Unlike WSAAsyncGetHostByName, a null NodeName is passed on to the lookup.
    if (!Buf || !Wnd) return Fail(WSAEFAULT), nullptr;
    int Error = 0;
    HANDLE Task =
        Lookups.StartAddrInfo(Wnd, Msg, NodeName, ServiceName, Hints, Buf, BufLen, &Error);
    if (!Task) Fail(Error);
    return Task;
}

int TPosixWinsock::inet_pton(int Family, const char* Text, void* Address) {
    Posix::TFamily Of;
    if (!FamilyOf(Family, &Of)) return Fail(WSAEAFNOSUPPORT);
    if (!Text || !Address) return Fail(WSAEFAULT);
    uint8_t Bytes[16];
    // Unparseable text returns 0 with no error recorded. The parse goes into a local buffer, so
    // Address needs only 4 or 16 bytes.
    if (!Posix::ParseAddress(Of, Text, Bytes)) return 0;
    std::memcpy(Address, Bytes, Of == Posix::TFamily::V4 ? 4 : 16);
    return 1;
}

const char* TPosixWinsock::inet_ntop(int Family, const void* Address, char* Dst, size_t Size) {
    Posix::TFamily Of;
    if (!FamilyOf(Family, &Of)) return Fail(WSAEAFNOSUPPORT), nullptr;
    if (!Address || !Dst) return Fail(WSAEFAULT), nullptr;
    uint8_t Bytes[16] = {};
    std::memcpy(Bytes, Address, Of == Posix::TFamily::V4 ? 4 : 16);
    // Sixty-four characters cover the 46 that FormatAddress may write.
    char Text[64];
    Posix::FormatAddress(Of, Bytes, Text);
    if (std::strlen(Text) + 1 > Size) return Fail(WSAEINVAL), nullptr;
    std::memcpy(Dst, Text, std::strlen(Text) + 1);
    return Dst;
}

// Needs no started library and no lock. The value is the calling thread's own.
int TPosixWinsock::WSAGetLastError() {
    return LastError;
}

void TPosixWinsock::WSASetLastError(int Error) {
    LastError = Error;
}
