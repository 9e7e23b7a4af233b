/*
 * Parses every address text up front into endpoints grouped by name. It then installs a resolver
 * closure over that table, and restores the previous resolver on destruction.
 */
#include "support/ScopedHosts.h"

#include <stdexcept>

namespace {
Posix::TEndpoint Parse(const std::string& Text) {
    Posix::TEndpoint E;
    E.Family = Text.find(':') == std::string::npos ? Posix::TFamily::V4 : Posix::TFamily::V6;
    // Bad text throws during construction, before any resolver has been replaced.
    if (!Posix::ParseAddress(E.Family, Text.c_str(), E.Address))
        throw std::invalid_argument("not an address: " + Text);
    return E;
}
}  // namespace

TScopedHosts::TScopedHosts(std::map<std::string, std::vector<std::string>> Hosts) {
    std::map<std::string, std::vector<Posix::TEndpoint>> Table;
    for (const auto& [Name, Texts] : Hosts)
        for (const std::string& Text : Texts) Table[Name].push_back(Parse(Text));
    Previous =
        SetHostResolver([Table](const std::string& Name, std::vector<Posix::TEndpoint>* Addresses,
                                std::string* Canonical) {
            const auto It = Table.find(Name);
            // Names match exactly. A hit returns the addresses in their given order and the asked
            // name as the canonical one.
            if (It == Table.end()) return Posix::TLookup::NotFound;
            *Addresses = It->second;
            *Canonical = Name;
            return Posix::TLookup::Found;
        });
}

TScopedHosts::~TScopedHosts() {
    SetHostResolver(Previous);
}
