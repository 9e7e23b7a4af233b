#pragma once
// Plain functions over the operating system's IPv4 and IPv6 sockets. This header and its source are
// the only place where the system's socket headers are seen: their macros share names with the
// Winsock constants but not values, so the two name spaces never meet in one translation unit.
// Every call returns -1 with errno set on failure, as the system calls do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Posix {

enum class TFamily : uint8_t { V4, V6 };

// An endpoint of either family, address and port in network byte order. An IPv4 address takes
// the first four bytes.
struct TEndpoint {
    TFamily Family = TFamily::V4;
    uint8_t Address[16] = {};
    uint16_t Port = 0;
    uint32_t FlowInfo = 0;  // IPv6 only, network byte order
    uint32_t ScopeId = 0;   // IPv6 only

    static TEndpoint V4(uint32_t Address, uint16_t Port);
    uint32_t V4Address() const;
    bool SameAddress(const TEndpoint& Other) const;
};

enum class TOption { ReuseAddr, KeepAlive, Broadcast, NoDelay };
enum class TShutdown { Receive, Send, Both };

// Close-on-exec sockets, blocking until told otherwise.
int OpenSocket(TFamily Family, bool Stream, int Protocol);
int Close(int Fd);
int SetNonBlocking(int Fd, bool NonBlocking);

int Bind(int Fd, TEndpoint Local);
int Connect(int Fd, TEndpoint Peer);
int Listen(int Fd, int Backlog);
int Accept(int Fd, TEndpoint* Peer);
int Shutdown(int Fd, TShutdown How);

// Never raise SIGPIPE.
long Send(int Fd, const void* Buf, size_t Len, bool Urgent);
long SendTo(int Fd, const void* Buf, size_t Len, bool Urgent, TEndpoint To);
long Receive(int Fd, void* Buf, size_t Len, bool Urgent, bool Peek);
// *Truncated tells whether a datagram was longer than Len (its rest is lost).
long ReceiveFrom(int Fd, void* Buf, size_t Len, bool Urgent, bool Peek, TEndpoint* From,
                 bool* Truncated);

int SetOption(int Fd, TOption Option, bool On);
int SetLinger(int Fd, bool On, int Seconds);
// The pending error of the socket (connect's outcome), cleared by reading it.
int TakeSocketError(int Fd, int* Error);
int BytesReadable(int Fd, int* Count);
int LocalEndpoint(int Fd, TEndpoint* Local);
int PeerEndpoint(int Fd, TEndpoint* Peer);

enum class TLookup { Found, NotFound, TryAgain, Failed, NoMemory };

// The addresses of both families the system's resolver gives Name, in its order, duplicates
// removed, ports 0; Canonical is the resolver's canonical name when it gives one, else Name.
TLookup ResolveAddresses(const std::string& Name, std::vector<TEndpoint>* Addresses,
                         std::string* Canonical);

// The text forms of an address, as inet_pton and inet_ntop have them (IPv4 in dotted decimal only);
// Address holds 4 or 16 bytes, Out at least 46 characters.
bool ParseAddress(TFamily Family, const char* Text, uint8_t* Address);
void FormatAddress(TFamily Family, const uint8_t* Address, char* Out);

struct TServiceEntry {
    std::string Name;
    std::vector<std::string> Aliases;
    uint16_t Port = 0;  // network byte order
    std::string Protocol;
};

struct TProtocolEntry {
    std::string Name;
    std::vector<std::string> Aliases;
    int Number = 0;
};

// The system's service and protocol databases; false when the name is not there (or there is no
// database at all).
bool FindService(const char* Name, const char* Protocol, TServiceEntry* Entry);
bool FindProtocol(const char* Name, TProtocolEntry* Entry);

}  // namespace Posix
