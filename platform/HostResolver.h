#pragma once
// Where the socket library's look-ups find the addresses of a name: the system's resolver, unless
// another was installed. The seam lets a test give a name only IPv6 addresses, or addresses of both
// families, the same on every machine, whatever its hosts file and network say. Look-ups run on
// helper threads; each takes the resolver installed when it runs.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/PosixSockets.h"

using THostResolver = std::function<Posix::TLookup(
    const std::string& Name, std::vector<Posix::TEndpoint>* Addresses, std::string* Canonical)>;

// Installs Resolver (an empty one: the system's again); returns the one it replaces.
THostResolver SetHostResolver(THostResolver Resolver);

// The addresses of Name from the installed resolver, those of the other family left out when
// Family asks for one; NotFound when none is left.
enum class TWantFamily : uint8_t { Any, V4, V6 };
Posix::TLookup ResolveName(const std::string& Name, TWantFamily Family,
                           std::vector<Posix::TEndpoint>* Addresses, std::string* Canonical);

// The IPv4 addresses of Name, for the host entries of the 1.1 look-ups.
Posix::TLookup ResolveIpv4Host(const std::string& Name, std::vector<uint32_t>* Addresses,
                               std::string* Canonical);
