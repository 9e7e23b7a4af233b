/*
 * Answers service and protocol look-ups from the system's databases when allowed, and otherwise
 * from two fixed tables. The answer comes back as a C record that points into storage of the
 * calling thread. Each finder fills a thread_local entry, builds a null-ended alias pointer list
 * with PointAt, and points the returned record's fields into both. The next call of the same kind
 * on the same thread overwrites them.
 */
#include "platform/NetDatabase.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/PosixSockets.h"

namespace {
// Read on every look-up; UseSystemNetDatabases changes it for all threads.
std::atomic<bool> UseSystem{true};

struct TBuiltInService {
    const char* Name;
    const char* Alias;
    uint16_t Port;
    const char* Proto;
};

// Ports are in host order here and are turned to network order by htons when an entry is built.
// The first row that matches both name and protocol wins, so echo with no protocol gives the tcp
// row.
constexpr TBuiltInService BuiltInServices[] = {
    {"echo", nullptr, 7, "tcp"},      {"echo", nullptr, 7, "udp"},
    {"daytime", nullptr, 13, "tcp"},  {"daytime", nullptr, 13, "udp"},
    {"ftp-data", nullptr, 20, "tcp"}, {"ftp", nullptr, 21, "tcp"},
    {"telnet", nullptr, 23, "tcp"},   {"smtp", "mail", 25, "tcp"},
    {"domain", nullptr, 53, "tcp"},   {"domain", nullptr, 53, "udp"},
    {"finger", nullptr, 79, "tcp"},   {"http", "www", 80, "tcp"},
    {"pop3", "pop-3", 110, "tcp"},    {"nntp", "readnews", 119, "tcp"},
    {"https", nullptr, 443, "tcp"},   {"https", nullptr, 443, "udp"},
};

struct TBuiltInProtocol {
    const char* Name;
    const char* Alias;
    int Number;
};

constexpr TBuiltInProtocol BuiltInProtocols[] = {
    {"ip", "IP", 0}, {"icmp", "ICMP", 1}, {"tcp", "TCP", 6}, {"udp", "UDP", 17}};

bool Same(const char* A, const char* B) {
    // A null never matches, so rows without an alias match by their name only.
    return A && B && std::strcmp(A, B) == 0;
}

bool FindBuiltInService(const char* Name, const char* Proto, Posix::TServiceEntry* Entry) {
    for (const auto& S : BuiltInServices) {
        if (!Same(Name, S.Name) && !Same(Name, S.Alias)) continue;
        if (Proto && !Same(Proto, S.Proto)) continue;
        Entry->Name = S.Name;
        Entry->Aliases.clear();
        if (S.Alias) Entry->Aliases.emplace_back(S.Alias);
        Entry->Port = TWinsock::htons(S.Port);
        Entry->Protocol = S.Proto;
        return true;
    }
    return false;
}

bool FindBuiltInProtocol(const char* Name, Posix::TProtocolEntry* Entry) {
    for (const auto& P : BuiltInProtocols) {
        if (!Same(Name, P.Name) && !Same(Name, P.Alias)) continue;
        Entry->Name = P.Name;
        // Every built-in protocol has an alias, so this list always holds exactly one.
        Entry->Aliases = {P.Alias};
        Entry->Number = P.Number;
        return true;
    }
    return false;
}

// The C view of a list of texts: pointers into them, ending with a null.
void PointAt(std::vector<std::string>& Texts, std::vector<char*>* Pointers) {
    Pointers->clear();
    // The pointers stay valid only while Texts is neither changed nor destroyed, which is why the
    // entries they point into are thread_local.
    for (auto& T : Texts) Pointers->push_back(T.data());
    Pointers->push_back(nullptr);
}
}  // namespace

bool UseSystemNetDatabases(bool Use) {
    return UseSystem.exchange(Use);
}

SERVENT* FindServiceEntry(const char* Name, const char* Proto) {
    thread_local Posix::TServiceEntry Entry;
    thread_local std::vector<char*> Aliases;
    thread_local SERVENT Result;
    if (!Name) return nullptr;
    // The table answers when the system's databases are switched off or do not know the name.
    const bool Found = (UseSystem && Posix::FindService(Name, Proto, &Entry)) ||
                       FindBuiltInService(Name, Proto, &Entry);
    if (!Found) return nullptr;
    PointAt(Entry.Aliases, &Aliases);
    Result.s_name = Entry.Name.data();
    Result.s_aliases = Aliases.data();
    Result.s_port = static_cast<int16_t>(Entry.Port);
    Result.s_proto = Entry.Protocol.data();
    return &Result;
}

PROTOENT* FindProtocolEntry(const char* Name) {
    thread_local Posix::TProtocolEntry Entry;
    thread_local std::vector<char*> Aliases;
    thread_local PROTOENT Result;
    if (!Name) return nullptr;
    const bool Found =
        (UseSystem && Posix::FindProtocol(Name, &Entry)) || FindBuiltInProtocol(Name, &Entry);
    if (!Found) return nullptr;
    PointAt(Entry.Aliases, &Aliases);
    Result.p_name = Entry.Name.data();
    Result.p_aliases = Aliases.data();
    Result.p_proto = static_cast<int16_t>(Entry.Number);
    return &Result;
}
