/*
 * Holds one replaceable resolver for the whole process behind a mutex. Each look-up copies the
 * current resolver under the lock and calls the copy outside it, then narrows the answer to the
 * wanted family.
 */
#include "platform/HostResolver.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {
std::mutex Lock;

THostResolver& Installed() {
    static THostResolver Resolver;
    return Resolver;
}

THostResolver Current() {
    std::lock_guard Guard(Lock);
    // An empty installed function stands for the system's resolver.
    return Installed() ? Installed() : THostResolver(Posix::ResolveAddresses);
}
}  // namespace

THostResolver SetHostResolver(THostResolver Resolver) {
    std::lock_guard Guard(Lock);
    return std::exchange(Installed(), std::move(Resolver));
}

Posix::TLookup ResolveName(const std::string& Name, TWantFamily Family,
                           std::vector<Posix::TEndpoint>* Addresses, std::string* Canonical) {
    const Posix::TLookup Outcome = Current()(Name, Addresses, Canonical);
    if (Outcome != Posix::TLookup::Found || Family == TWantFamily::Any) return Outcome;
    const Posix::TFamily Kept = Family == TWantFamily::V4 ? Posix::TFamily::V4 : Posix::TFamily::V6;
    std::erase_if(*Addresses, [Kept](const Posix::TEndpoint& E) { return E.Family != Kept; });
    // Example: for a name with one IPv4 and one IPv6 address, asking for V6 keeps one address;
    // asking for V4 on a name with only IPv6 addresses keeps none and reports NotFound.
    return Addresses->empty() ? Posix::TLookup::NotFound : Outcome;
}

Posix::TLookup ResolveIpv4Host(const std::string& Name, std::vector<uint32_t>* Addresses,
                               std::string* Canonical) {
    std::vector<Posix::TEndpoint> Found;
    const Posix::TLookup Outcome = ResolveName(Name, TWantFamily::V4, &Found, Canonical);
    Addresses->clear();
    for (const Posix::TEndpoint& E : Found) Addresses->push_back(E.V4Address());
    return Outcome;
}
