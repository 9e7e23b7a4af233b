/*
 * Keeps the list server's and club site's base URLs: each getter returns the override SetBaseUrls
 * stored, or the built-in URL when that override is empty. BaseUrlProblem checks a candidate base
 * URL and returns an empty string when it passes or a reason for the player when it fails. The
 * checks run in a fixed order and end with HostPortProblem, which splits the authority through
 * SplitHostPort before it looks at the port and the host.
 */
#include "app/settings/BaseUrls.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/Text.h"
#include "net/HttpUrl.h"
#include "net/SocketAddress.h"

namespace {
// An empty override means the built-in URL.
std::string ListOverride;
std::string ClubOverride;

// RFC 3986's reg-name and IPv4 characters.
bool IsHostChar(unsigned char C) {
    return std::isalnum(C) || std::strchr("-._~%!$&'()*+,;=", C);
}

std::string Quoted(const std::string& Text) {
    return "\"" + Text + "\"";
}

// Splits "[v6]:port" or "host:port"; what follows an IPv6 literal's bracket must be ":port".
std::string SplitHostPort(const std::string& HostPort, std::string& Host, std::string& Port,
                          bool& HasPort) {
    size_t Colon = HostPort.rfind(':');
    // For "[::1]:8080", Close is 4 and Colon 5, giving host "[::1]" and port "8080"; "[::1]" alone
    // has no port, and "[::1]x" is refused.
    if (HostPort.compare(0, 1, "[") == 0) {
        const size_t Close = HostPort.find(']');
        if (Close == std::string::npos)
            return Quoted(HostPort) + " opens an IPv6 address with \"[\" and never closes it";
        Colon = Close + 1 < HostPort.size() ? Close + 1 : std::string::npos;
        if (Colon != std::string::npos && HostPort[Colon] != ':')
            return "the IPv6 address " + Quoted(HostPort.substr(0, Close + 1)) +
                   " is followed by " + Quoted(HostPort.substr(Colon)) + ", not by \":PORT\"";
    } else if (std::count(HostPort.begin(), HostPort.end(), ':') > 1) {
        return "an IPv6 address goes in brackets, as in http://[::1]:8080/";
    }
    // With no colon, substr(0, npos) keeps the whole text as the host.
    HasPort = Colon != std::string::npos;
    Host = HostPort.substr(0, Colon);
    Port = HasPort ? HostPort.substr(Colon + 1) : std::string();
    return {};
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

std::string HostPortProblem(const std::string& HostPort) {
    std::string Host, Port;
    bool HasPort = false;
    if (std::string Why = SplitHostPort(HostPort, Host, Port, HasPort); !Why.empty()) return Why;
    // "host:" has a colon but nothing after it.
    if (HasPort && Port.empty()) return "the port after \":\" is missing";
    if (HasPort && !IsPortNumber(Port))
        return "its port " + Quoted(Port) + " is not a number from 1 to 65535";
    if (Host.empty()) return "it names no host";
    // A bracketed host is checked whole by IsBracketedIpv6, not character by character.
    if (Host.front() == '[')
        return IsBracketedIpv6(Host) ? std::string() : Quoted(Host) + " is no IPv6 address";
    const auto Bad = std::find_if(Host.begin(), Host.end(),
                                  [](unsigned char C) { return !IsHostChar(C); });
    if (Bad == Host.end()) return {};
    // Only the first bad character is reported; a byte from 0x80 up means a non-ASCII name.
    if (static_cast<unsigned char>(*Bad) >= 0x80)
        return "its host " + Quoted(Host) +
               " holds a letter outside ASCII: such a name is written in its \"xn--\" form";
    return "its host " + Quoted(Host) + " holds " + Quoted(std::string(1, *Bad)) +
           ", which no host name or address holds";
}

std::string BaseUrlProblem(const std::string& Url) {
    if (Url.empty()) return "it is empty";
    // Compared as unsigned char, so UTF-8 bytes pass this check and are judged later, in the host.
    if (std::any_of(Url.begin(), Url.end(), [](unsigned char C) { return C <= ' ' || C == 0x7F; }))
        return "it holds a space or a control character";
    const size_t SchemeEnd = Url.find("://");
    if (SchemeEnd == std::string::npos) return "it has no scheme (http:// or https://)";
    const std::string Scheme = LowerCase(Url.substr(0, SchemeEnd));
    if (Scheme != "http" && Scheme != "https")
        return "its scheme " + Quoted(Url.substr(0, SchemeEnd)) + " is neither http nor https";
    // File names are appended to the base, so any '?' or '#' in it would end up before them.
    if (const size_t Extra = Url.find_first_of("?#"); Extra != std::string::npos)
        return std::string("it has a ") + (Url[Extra] == '?' ? "query" : "fragment") +
               " (from \"" + Url[Extra] + "\"), where file names are appended";
    const size_t Start = SchemeEnd + 3;
    const size_t Slash = Url.find('/', Start);
    if (Url.back() != '/' || Slash == std::string::npos) return "it does not end in \"/\"";
    std::string Authority = Url.substr(Start, Slash - Start);
    // A user name and password may come first; the client sends them as Basic authentication.
    if (const size_t At = Authority.rfind('@'); At != std::string::npos) Authority.erase(0, At + 1);
    return HostPortProblem(Authority);
}
