#pragma once
#include <string>

// The two servers the program talks to, fixed when the program is built.

// The folder that holds the list files and the news bulletin; ends in "/".
std::string ListServerBaseUrl();
// The club's web site: the code pages, under the console's folder, and the page the about window
// opens; ends in "/".
std::string ClubSiteBaseUrl();

// Points both at another server, for tests that serve the site locally; empty texts bring back
// the built-in URLs.
void SetBaseUrlsForTesting(const std::string& ListServer, const std::string& ClubSite);
