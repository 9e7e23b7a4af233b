/*
 * Decides whether a request goes through an http proxy, and which one, by the rules curl uses for
 * the proxy variables. ChooseProxy takes the proxy text from the setting, or from the first
 * non-empty variable for the target's scheme. It then works out the target's port and asks
 * BypassesProxy whether the no_proxy list sends the host direct; only after that is the text
 * parsed with ParseProxyUrl. BypassesProxy cuts the list into entries, and EntryMatches splits off
 * an entry's port and matches the host as an IPv4 network when it is an address, by name
 * otherwise. Errors travel as Exception, and no state is kept between calls.
 */
#include "app/settings/ProxyChoice.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/settings/BaseUrls.h"
#include "core/Exception.h"
#include "core/Text.h"
#include "net/HttpUrl.h"

namespace {

constexpr const char* DefaultProxyPort = "1080";  // curl's, for a proxy URL without a port

std::string PercentDecoded(const std::string& S, const char* What) {
    std::string Out;
    for (size_t I = 0; I < S.size(); ++I) {
        if (S[I] != '%') {
            Out += S[I];
            continue;
        }
        // An escape needs two bytes after the %. When they are missing, High is -1 and so is Low,
        // so one check rejects both a short escape and a non-hex one. For "a%41", High is 4 and
        // Low is 1, and the byte 4 * 16 + 1 = 65 is appended.
        const int High = I + 2 < S.size() ? HexDigitValue(S[I + 1]) : -1;
        const int Low = High >= 0 ? HexDigitValue(S[I + 2]) : -1;
        if (Low < 0) throw Exception(std::string("the proxy's ") + What + " has a bad % escape");
        Out += static_cast<char>(High * 16 + Low);
        I += 2;
    }
    return Out;
}

bool AllDigits(const std::string& S) {
    return !S.empty() &&
           std::all_of(S.begin(), S.end(), [](unsigned char C) { return std::isdigit(C); });
}

bool IsPortText(const std::string& S) {
    // At most five digits, so std::stoul on a port never overflows; leading zeros are allowed.
    return AllDigits(S) && S.size() <= 5;
}

std::optional<uint32_t> Ipv4(const std::string& Text) {
    in_addr Address{};
    if (inet_pton(AF_INET, Text.c_str(), &Address) != 1) return std::nullopt;
    return ntohl(Address.s_addr);
}

// An entry's address with an optional "/bits" against an IPv4 host.
bool MatchesNetwork(const std::string& Entry, uint32_t Host) {
    const size_t Slash = Entry.find('/');
    const std::optional<uint32_t> Network = Ipv4(Entry.substr(0, Slash));
    if (!Network) return false;
    int Bits = 32;
    if (Slash != std::string::npos) {
        const std::string BitsText = Entry.substr(Slash + 1);
        // Two digits at most keep std::stoi in range; a bad or too large prefix makes the entry
        // match nothing rather than everything.
        if (!AllDigits(BitsText) || BitsText.size() > 2) return false;
        Bits = std::stoi(BitsText);
        if (Bits > 32) return false;
    }
    const uint32_t Mask = Bits == 0 ? 0 : ~uint32_t{0} << (32 - Bits);
    return (*Network & Mask) == (Host & Mask);
}

// A name matches itself and the names under it; leading and trailing dots do not count.
bool MatchesName(std::string Entry, const std::string& Host) {
    while (!Entry.empty() && Entry.front() == '.') Entry.erase(0, 1);
    if (!Entry.empty() && Entry.back() == '.') Entry.pop_back();
    if (Entry.empty() || Entry.size() > Host.size()) return false;
    if (Entry.size() == Host.size()) return Entry == Host;
    return Host.compare(Host.size() - Entry.size(), Entry.size(), Entry) == 0 &&
           Host[Host.size() - Entry.size() - 1] == '.';
}

// Splits ":port" off an entry: "name:80", "1.2.3.4:80" and "[::1]:80" have one; a bare IPv6
// address ("::1") has none. False when the port is no number.
bool SplitEntryPort(std::string& Entry, std::string& Port) {
    size_t Colon = std::string::npos;
    if (Entry.front() == '[') {
        const size_t Close = Entry.find(']');
        if (Close == std::string::npos) return false;
        if (Close + 1 < Entry.size()) {
            if (Entry[Close + 1] != ':') return false;
            Colon = Close + 1;
        }
        Port = Colon == std::string::npos ? "" : Entry.substr(Colon + 1);
        Entry = Entry.substr(1, Close - 1);
        return Port.empty() ? Colon == std::string::npos : IsPortText(Port);
    }
    // Exactly one colon means name:port or address:port; a bare IPv6 address has more and keeps
    // them all.
    if (std::count(Entry.begin(), Entry.end(), ':') == 1) Colon = Entry.find(':');
    if (Colon == std::string::npos) return true;
    Port = Entry.substr(Colon + 1);
    Entry.erase(Colon);
    return IsPortText(Port);
}

bool EntryMatches(std::string Entry, const std::string& Host, const std::string& Port) {
    if (Entry == "*") return true;
    std::string EntryPort;
    // An entry that is only a port, as ":80", or empty brackets, leaves no host and matches
    // nothing.
    if (!SplitEntryPort(Entry, EntryPort) || Entry.empty()) return false;
    // Ports compare as numbers, so "080" matches "80"; Port is expected as digit text, which
    // ChooseProxy checks before calling.
    if (!EntryPort.empty() && std::stoul(EntryPort) != std::stoul(Port)) return false;
    // An address is matched as an address only, so that "10.0.0.1" never matches "110.0.0.1".
    if (const std::optional<uint32_t> Address = Ipv4(Host)) return MatchesNetwork(Entry, *Address);
    return MatchesName(LowerCase(Entry), Host);
}

struct TVariable {
    std::string Name, Value;
};

// The first of Names that is set and not empty; an empty value when none is.
TVariable FirstSet(const TEnvironment& Environment, std::initializer_list<const char*> Names) {
    for (const char* Name : Names)
        if (const auto It = Environment.find(Name); It != Environment.end() && !It->second.empty())
            return {Name, It->second};
    return {};
}

}  // namespace

TProxy ParseProxyUrl(const std::string& Url) {
    if (Url.empty()) throw Exception("the proxy URL is empty");
    if (std::any_of(Url.begin(), Url.end(), [](unsigned char C) { return C <= ' ' || C == 0x7F; }))
        throw Exception("the proxy URL holds a space or a control character");
    std::string Rest = Url;
    if (const size_t Sep = Rest.find("://"); Sep != std::string::npos) {
        const std::string Scheme = LowerCase(Rest.substr(0, Sep));
        if (Scheme != "http")
            throw Exception("the proxy URL's scheme is \"" + Rest.substr(0, Sep) +
                            "\": only http proxies are spoken to");
        Rest.erase(0, Sep + 3);
    }
    if (!Rest.empty() && Rest.back() == '/') Rest.pop_back();
    if (Rest.find_first_of("/?#") != std::string::npos)
        throw Exception("a proxy URL names a host and a port, no path");
    TProxy Proxy;
    // The last "@" ends the credentials, so a password may hold an unescaped "@". The first colon
    // splits user from password, so only the password may hold a colon.
    if (const size_t At = Rest.rfind('@'); At != std::string::npos) {
        const std::string UserInfo = Rest.substr(0, At);
        const size_t Colon = UserInfo.find(':');
        Proxy.User = PercentDecoded(UserInfo.substr(0, Colon), "user name");
        if (Colon != std::string::npos)
            Proxy.Password = PercentDecoded(UserInfo.substr(Colon + 1), "password");
        Rest.erase(0, At + 1);
    }
    // The host and port rules are a server's.
    if (const std::string Why = HostPortProblem(Rest); !Why.empty())
        throw Exception("\"" + Rest + "\" is no host name or address with an optional port: " +
                        Why);
    // Wrapping the checked host[:port] as a server URL lets ParseURL split the host from the port.
    const TUrlParts Parts = ParseURL("http://" + Rest + "/");
    Proxy.Host = Parts.Host;
    Proxy.Port = Parts.Port.empty() ? DefaultProxyPort : Parts.Port;
    return Proxy;
}

std::string ProxyUrlProblem(const std::string& Url) {
    try {
        // Only whether it throws matters; the parsed proxy is dropped, and only Exception is
        // caught.
        ParseProxyUrl(Url);
        return {};
    } catch (const Exception& E) {
        return E.Message();
    }
}

bool BypassesProxy(const std::string& NoProxy, const std::string& Host, const std::string& Port) {
    std::string Name = LowerCase(Host);
    // Brackets come off an IPv6 host, so "[::1]" compares with the entry "::1"; the size check
    // leaves "[]" as it is.
    if (Name.size() > 2 && Name.front() == '[' && Name.back() == ']')
        Name = Name.substr(1, Name.size() - 2);
    if (!Name.empty() && Name.back() == '.') Name.pop_back();
    size_t Start = 0;
    while (Start < NoProxy.size()) {
        // A separator that is not found gives npos, which is cut to the text's size so the last
        // entry ends at the end. Repeated separators give empty entries, which End > Start skips.
        const size_t End = std::min(NoProxy.find_first_of(", \t", Start), NoProxy.size());
        if (End > Start && EntryMatches(NoProxy.substr(Start, End - Start), Name, Port))
            return true;
        Start = End + 1;
    }
    return false;
}

std::optional<TProxy> ChooseProxy(const std::string& TargetUrl, const std::string& Setting,
                                  const TEnvironment& Environment) {
    if (Setting == "none") return std::nullopt;
    const TUrlParts Target = ParseURL(TargetUrl);
    const std::string Scheme = LowerCase(Target.Proto);
    TVariable Proxy{"the settings", Setting};
    if (Setting == "system") {
        if (Scheme == "https")
            Proxy = FirstSet(Environment, {"https_proxy", "HTTPS_PROXY"});
        else if (Scheme == "http")
            Proxy = FirstSet(Environment, {"http_proxy"});
        else
            Proxy = {};
        if (Proxy.Value.empty()) return std::nullopt;
    }
    // The port defaults by scheme: an https URL without one uses 443, any other 80.
    const std::string Port = Target.Port.empty() ? (Scheme == "https" ? "443" : "80") : Target.Port;
    if (!IsPortText(Port)) return std::nullopt;  // the client refuses it anyway
    // no_proxy is checked for an explicit proxy setting as well as for the environment's, and
    // before the proxy text is parsed, so a bad proxy URL raises nothing for a bypassed host.
    if (BypassesProxy(FirstSet(Environment, {"no_proxy", "NO_PROXY"}).Value, Target.Host, Port))
        return std::nullopt;
    try {
        return ParseProxyUrl(Proxy.Value);
    } catch (const Exception& E) {
        throw Exception("Cannot use the proxy in " + Proxy.Name + ": " + E.Message());
    }
}

TEnvironment ProxyEnvironment() {
    TEnvironment Environment;
    // Only these five are read. An unset one is absent from the map, and one set to empty text is
    // kept but counted as unset by FirstSet.
    for (const char* Name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
        if (const char* Value = std::getenv(Name)) Environment[Name] = Value;
    return Environment;
}
