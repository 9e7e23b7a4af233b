#pragma once
// A hosts table of the test's own for one scope: the socket library's look-ups find these names
// with exactly these addresses, in this order, on every machine; every other name is not found.
#include <map>
#include <string>
#include <vector>

#include "platform/HostResolver.h"

class TScopedHosts {
public:
    // Name -> addresses in text form, of either family ("::1", "127.0.0.1").
    explicit TScopedHosts(std::map<std::string, std::vector<std::string>> Hosts);
    ~TScopedHosts();
    TScopedHosts(const TScopedHosts&) = delete;
    TScopedHosts& operator=(const TScopedHosts&) = delete;

private:
    THostResolver Previous;
};
