#pragma once
#include <string>

// The two servers the program talks to: fixed when the program is built, and chosen anew for one
// run by its command line or its environment.

// The folder that holds the list files and the news bulletin; ends in "/".
std::string ListServerBaseUrl();
// The club's web site: the code pages, under the console's folder, and the page the about window
// opens; ends in "/".
std::string ClubSiteBaseUrl();

// The URLs fixed when the program was built.
std::string BuiltInListServerBaseUrl();
std::string BuiltInClubSiteBaseUrl();

// What keeps Url from standing for one of the two servers, as a clause ("its port \"0\" is not a
// number from 1 to 65535"); empty when it can. A server is an absolute http or https URL with a
// host (a name, an IPv4 address or an IPv6 one in brackets), an optional port of 1 to 65535 and a
// path ending in "/", with no query, no fragment and no space or control byte, since the program
// appends file names to it.
std::string BaseUrlProblem(const std::string& Url);
inline bool IsBaseUrl(const std::string& Url) {
    return BaseUrlProblem(Url).empty();
}

// The same for host[:port] alone, as a server's URL or the proxy setting holds it.
std::string HostPortProblem(const std::string& HostPort);

// Points either server elsewhere for the rest of the run; an empty text brings back the built-in
// URL. The caller checks the URLs with IsBaseUrl first.
void SetBaseUrls(const std::string& ListServer, const std::string& ClubSite);

// The same, for tests that serve the site locally.
inline void SetBaseUrlsForTesting(const std::string& ListServer, const std::string& ClubSite) {
    SetBaseUrls(ListServer, ClubSite);
}
