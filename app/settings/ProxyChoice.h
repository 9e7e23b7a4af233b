#pragma once
// Which proxy a request goes through. With the setting "system" the environment decides, read as
// curl reads it, so that the program goes where curl, wget, pip and apt go on the same machine:
//   http URLs   http_proxy (HTTP_PROXY is not read: a CGI program's environment carries the
//               client's "Proxy:" header under that name, and curl ignores it for that reason)
//   https URLs  https_proxy, else HTTPS_PROXY
//   no_proxy, else NO_PROXY: hosts reached directly, whatever proxy was chosen.
// All of these are pure: the environment is handed in.
#include <map>
#include <optional>
#include <string>

// A proxy as the HTTP client takes it: host, port, and the credentials it is sent.
struct TProxy {
    std::string Host, Port, User, Password;
    bool operator==(const TProxy&) const = default;
};

// The variables by name; an empty one counts as unset, as in curl.
using TEnvironment = std::map<std::string, std::string>;

// Reads a proxy URL: [http://][user[:password]@]host[:port][/], an IPv6 host in brackets. Without
// a scheme it is taken as http, and without a port 1080 is used, as curl does; user and password
// are percent-decoded. Raises Exception saying what is wrong (another scheme, a path, a bad host,
// port or escape).
TProxy ParseProxyUrl(const std::string& Url);

// What is wrong with a proxy URL, in the words of ParseProxyUrl; empty when it can be used.
std::string ProxyUrlProblem(const std::string& Url);

// Whether a no_proxy list says to reach Host on Port directly. Entries are separated by commas
// and blanks; letter case does not matter. "*" matches every host; a name matches itself and
// every name under it ("example.com" and ".example.com" both match "example.com" and
// "www.example.com", never "notexample.com"); an IPv4 address matches itself, and an address
// with "/bits" the addresses of its network, when Host is an address. An entry may end in
// ":port" ("[v6]:port" for IPv6), and then matches on that port only.
bool BypassesProxy(const std::string& NoProxy, const std::string& Host, const std::string& Port);

// The proxy for a request to TargetUrl, or none for a direct request. Setting is "system" (the
// environment's variables above), "none", or a proxy URL, to which no_proxy applies as well (as
// it does to curl's --proxy). Raises Exception naming the variable or the setting when the proxy
// URL it holds cannot be used.
std::optional<TProxy> ChooseProxy(const std::string& TargetUrl, const std::string& Setting,
                                  const TEnvironment& Environment);

// The variables ChooseProxy reads, from this process's environment.
TEnvironment ProxyEnvironment();
