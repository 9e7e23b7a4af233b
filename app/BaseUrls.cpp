#include "app/BaseUrls.h"

namespace {
std::string ListOverride;
std::string ClubOverride;
}  // namespace

std::string ListServerBaseUrl() {
    return ListOverride.empty() ? std::string(KELVARA_LIST_SERVER_URL) : ListOverride;
}

std::string ClubSiteBaseUrl() {
    return ClubOverride.empty() ? std::string(KELVARA_CLUB_SITE_URL) : ClubOverride;
}

void SetBaseUrlsForTesting(const std::string& ListServer, const std::string& ClubSite) {
    ListOverride = ListServer;
    ClubOverride = ClubSite;
}
