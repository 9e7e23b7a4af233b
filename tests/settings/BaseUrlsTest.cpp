#include <gtest/gtest.h>

#include "app/settings/BaseUrls.h"

TEST(BaseUrls, BuiltInUrlsAreAbsoluteFoldersAndTheSeamReplacesThem) {
    const std::string List = ListServerBaseUrl(), Club = ClubSiteBaseUrl();
    for (const std::string& Url : {List, Club}) {
        EXPECT_EQ(Url.rfind("http://", 0), 0u) << Url;
        EXPECT_EQ(Url.back(), '/') << Url;
    }
    SetBaseUrlsForTesting("http://127.0.0.1:1/l/", "http://127.0.0.1:1/c/");
    EXPECT_EQ(ListServerBaseUrl(), "http://127.0.0.1:1/l/");
    EXPECT_EQ(ClubSiteBaseUrl(), "http://127.0.0.1:1/c/");
    SetBaseUrlsForTesting("", "");
    EXPECT_EQ(ListServerBaseUrl(), List);
    EXPECT_EQ(ClubSiteBaseUrl(), Club);
}
