/*
 * Supplies the base URLs of the list server and the club site, and checks whether a text can serve
 * as one. Each URL is the built-in value unless SetBaseUrls has stored a non-empty override, which
 * then wins until it is set again.
 */
#include "app/BaseUrls.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
std::string ListOverride;
std::string ClubOverride;

bool StartsWithNoCase(const std::string& S, const char* Prefix) {
    const size_t N = std::strlen(Prefix);
    // Only the characters of S are lowered, so Prefix must be written in lower case.
    return S.size() >= N && std::equal(Prefix, Prefix + N, S.begin(), [](char P, char C) {
               return P == std::tolower(static_cast<unsigned char>(C));
           });
}

// RFC 3986's reg-name and IPv4 characters. IPv6 literals are not taken as a server setting.
bool IsHostChar(unsigned char C) {
    return std::isalnum(C) || std::strchr("-._~%!$&'()*+,;=", C);
}

bool IsPort(const std::string& Port) {
    if (Port.empty() || Port.size() > 5) return false;
    if (!std::all_of(Port.begin(), Port.end(), [](unsigned char C) { return std::isdigit(C); }))
        return false;
    // At most five digits, so stoi cannot overflow here.
    const int Value = std::stoi(Port);
    return Value >= 1 && Value <= 65535;
}
}  // namespace

std::string BuiltInListServerBaseUrl() {
    return KELVARA_LIST_SERVER_URL;
}

std::string BuiltInClubSiteBaseUrl() {
    return KELVARA_CLUB_SITE_URL;
}

std::string ListServerBaseUrl() {
    return ListOverride.empty() ? BuiltInListServerBaseUrl() : ListOverride;
}

std::string ClubSiteBaseUrl() {
    return ClubOverride.empty() ? BuiltInClubSiteBaseUrl() : ClubOverride;
}

void SetBaseUrls(const std::string& ListServer, const std::string& ClubSite) {
    ListOverride = ListServer;
    ClubOverride = ClubSite;
}

bool IsBaseUrl(const std::string& Url) {
    // Spaces and control characters anywhere make the text unusable as a base.
    if (std::any_of(Url.begin(), Url.end(), [](unsigned char C) { return C <= ' ' || C == 0x7F; }))
        return false;
    if (Url.find_first_of("?#") != std::string::npos) return false;
    size_t Start;
    if (StartsWithNoCase(Url, "http://"))
        Start = 7;
    else if (StartsWithNoCase(Url, "https://"))
        Start = 8;
    else
        return false;
    const size_t Slash = Url.find('/', Start);
    if (Slash == std::string::npos || Url.back() != '/') return false;
    std::string Authority = Url.substr(Start, Slash - Start);
    // A user name and password may come first; the client sends them as Basic authentication.
    if (const size_t At = Authority.rfind('@'); At != std::string::npos) Authority.erase(0, At + 1);
    std::string Host = Authority;
    // The port is split off only after any user name and password are gone. "host:" fails with an
    // empty port, and "host:0" fails the 1 to 65535 range.
    if (const size_t Colon = Authority.rfind(':'); Colon != std::string::npos) {
        if (!IsPort(Authority.substr(Colon + 1))) return false;
        Host = Authority.substr(0, Colon);
    }
    return !Host.empty() &&
           std::all_of(Host.begin(), Host.end(), [](unsigned char C) { return IsHostChar(C); });
}
